#include "core/printjob/copies.h"

#include "core/model/unicode_text.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace orvanta {

namespace {

// A decimal floating-point literal ("3", "2.9", "-1", "1e2"), the whole text.
std::optional<double> read_decimal(const QString& text)
{
    static const QRegularExpression literal(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = trim_unicode(text);
    if (!literal.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok); // QString::toDouble always reads the C locale
    if (!ok && !std::isinf(value)) return std::nullopt;
    return value;
}

// Truncation toward zero with the range checked before the cast.
int copies_of_number(double value)
{
    if (!std::isfinite(value)) return 1;
    const double whole = std::trunc(value);
    if (whole < 1) return 1;
    if (whole >= double(MAX_COPIES)) return MAX_COPIES;
    return int(whole);
}

} // namespace

int clamp_copies(std::int64_t copies)
{
    if (copies < 0) return 0;
    if (copies > MAX_COPIES) return MAX_COPIES;
    return int(copies);
}

int default_copies(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Integer:
        return value.integer() < 1 ? 1 : clamp_copies(value.integer());
    case Value::Kind::Float:
        return copies_of_number(value.number());
    case Value::Kind::Text:
        if (const auto number = read_decimal(value.text())) return copies_of_number(*number);
        return 1;
    default:
        return 1;
    }
}

int read_copies(const QString& text)
{
    // Read by hand: the summary reads every ticked row's cell after each edit.
    const QString trimmed = trim_unicode(text);
    QStringView digits(trimmed);
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty()) return 0;
    std::int64_t value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return 0;
        // Checked before it grows: more than MAX_COPIES is MAX_COPIES, never a wrapped number.
        if (value <= MAX_COPIES) value = value * 10 + (c.unicode() - '0');
    }
    return negative ? 0 : clamp_copies(value);
}

QString copies_text(int copies)
{
    return copies == 0 ? QString() : QString::number(copies);
}

} // namespace orvanta
