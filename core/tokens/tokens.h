#pragma once
// Tokens between "{{" and "}}" in label texts, the per-label context they resolve against, and
// the number and date formats of label values.
#include "core/render/render_warning.h"
#include "core/datasource/value.h"
#include "core/datasource/value_map.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvanta {

struct Element;

// A token: "{{", white space, a name of one or more characters other than braces (as short as
// possible), white space, "}}". White space is spelled out because the engine's \s leaves out
// U+001C-U+001F, which count as white space everywhere else in the program.
inline const QRegularExpression TOKEN_RE(
    QStringLiteral("\\{\\{[\\t-\\r\\x{1C}-\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
                   "\\x{202F}\\x{205F}\\x{3000}]*"
                   "([^{}]+?)"
                   "[\\t-\\r\\x{1C}-\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{"
                   "202F}\\x{205F}\\x{3000}]*"
                   "\\}\\}"));

// System tokens offered for insertion (resolution accepts any today+N / today-N).
inline const std::array<std::pair<QString, QString>, 4> SYSTEM_TOKENS = { {
    { QStringLiteral("today"), QStringLiteral("תאריך היום") },
    { QStringLiteral("today+7"), QStringLiteral("היום + 7 ימים") },
    { QStringLiteral("time"), QStringLiteral("שעה נוכחית") },
    { QStringLiteral("counter"), QStringLiteral("מונה רץ") },
} };

// Number formats: key stored in an element, label shown for the choice.
inline const std::array<std::pair<QString, QString>, 4> NUMBER_FORMATS = { {
    { QStringLiteral("none"), QStringLiteral("כמו שהוא") },
    { QStringLiteral("int"), QStringLiteral("מספר שלם") },
    { QStringLiteral("dec2"), QStringLiteral("0.00") },
    { QStringLiteral("price"), QStringLiteral("₪0.00") },
} };

// Date formats: key stored in an element (and shown), strftime-style pattern.
inline const std::array<std::pair<QString, QString>, 5> DATE_FORMATS = { {
    { QStringLiteral("dd/MM/yyyy"), QStringLiteral("%d/%m/%Y") },
    { QStringLiteral("dd.MM.yy"), QStringLiteral("%d.%m.%y") },
    { QStringLiteral("dd/MM/yy"), QStringLiteral("%d/%m/%y") },
    { QStringLiteral("dd/MM"), QStringLiteral("%d/%m") },
    { QStringLiteral("yyyy-MM-dd"), QStringLiteral("%Y-%m-%d") },
} };

// The two format keys of an element that decide how a token value is written.
struct ValueFormat {
    QString number_format = QStringLiteral("none");
    QString date_format = QStringLiteral("dd/MM/yyyy");
};

// What resolve reads of an element.
struct TokenSource {
    QString source; // "static", "field" or "mixed"
    QString field;
    QString text;
    ValueFormat format;
};

// The state of one label against which tokens resolve.
class Context {
public:
    explicit Context(Record record = Record(), std::int64_t counter = 1,
        std::optional<QDateTime> now = std::nullopt, bool show_tokens = false);

    Record record;
    std::int64_t counter = 1;
    QDateTime now; // local wall-clock time; "today", "today+N" and "time" are taken from it
    bool show_tokens = false;
    std::optional<std::vector<RenderWarning>> warnings; // none: warnings are not collected
    bool printing = false;
};

// The local wall clock as a print reads it: once, when the print starts, so that every label of
// the print, whatever its piece, route or copy, carries that one moment. Empty: the system's clock.
using WallClock = std::function<QDateTime()>;

// The clock's reading, or the system's local date and time when the clock is empty.
QDateTime read_clock(const WallClock& clock);

struct Resolved {
    QString text;
    bool all_empty = false;
    QStringList missing; // names neither in the record nor system names, one entry per occurrence
};

// The text to draw for an element's content (its source, field, text and formats); tokens are
// replaced once, left to right, and never in a static text.
Resolved resolve(const Element& element, const Context& ctx);
Resolved resolve(const TokenSource& element, const Context& ctx);

// The names of all tokens in a text, in order, repeats kept, as resolve looks them up.
QStringList tokens_in(const QString& text);

// The value of one token name and whether the name was recognised.
std::pair<Value, bool> resolve_token(const QString& name, const Context& ctx);

// A token value written under the element's number and date formats.
QString format_value(const Value& value, const Element& element);
QString format_value(const Value& value, const ValueFormat& format);

// The value read as a number: integers, floats and numeric texts ("₪ 1,234.5"); none otherwise.
std::optional<double> to_number(const Value& value);

} // namespace orvanta
