#pragma once
// Barcode values to module patterns: cleaning a cell value, choosing EAN-13, EAN-8 or Code 128, and the
// encoded symbol that the barcode painter draws. Pure functions over constant tables; safe on any thread.
#include "core/datasource/value.h"

#include <QString>
#include <array>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanta {

// A value that cannot be drawn as a barcode. message() is a complete Hebrew sentence that callers show
// whole, inside texts of their own.
class BarcodeError : public std::invalid_argument {
public:
    explicit BarcodeError(const QString& message)
        : std::invalid_argument(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One span of human-readable text, printed centred under the bars it spans.
struct TextGroup {
    int start = 0; // module index into `bars`; negative lies in the left quiet zone
    int width = 0; // in modules
    QString text;
    bool operator==(const TextGroup&) const = default;
};

struct Encoded {
    QString kind; // "ean13", "ean8" or "code128", never "auto"
    QString text; // what the symbol carries (EAN: all digits, check digit included)
    std::string bars; // one character a module, '1' dark and '0' light, quiet zones excluded
    int quiet_left = 0; // light modules required left of the first bar
    int quiet_right = 0; // light modules required right of the last module
    std::set<int> guards; // indexes into `bars` of the guard modules, drawn longer than the others
    std::vector<TextGroup> groups;

    // Width of the symbol with both quiet zones, in modules.
    int total() const { return int(bars.size()) + quiet_left + quiet_right; }
    bool operator==(const Encoded&) const = default;
};

struct Symbology {
    const char* key;
    const char* display_name; // UTF-8
};

// The keys an element's symbology may hold, in the order the properties panel offers them.
inline constexpr std::array<Symbology, 4> SYMBOLOGIES { {
    { "auto", "אוטומטי" },
    { "ean13", "EAN-13" },
    { "ean8", "EAN-8" },
    { "code128", "Code 128" },
} };

// Encodes a cell or element value. symbology is a key of SYMBOLOGIES; a null or empty text means "auto".
// Throws BarcodeError, and nothing else, for every value that cannot be encoded.
Encoded encode(const Value& raw, const QString& symbology = QStringLiteral("auto"));

// The text to encode: stripped, whole floats written with all their digits, exponent forms refused.
QString clean(const Value& raw);

// The GS1 modulo-10 check digit of a text of digits (any script) given without it; one ASCII digit.
QString check_digit(const QString& digits);

// The check digit an EAN-13 or EAN-8 needs when its last digit is another: such a code is printed as
// given, but no scanner reads it. None for a right check digit and for Code 128.
std::optional<QString> needed_check_digit(const Encoded& enc);

// The problem of a code whose last digit is not its check digit, naming the digit it needs.
QString wrong_check_digit_text(const QString& needed);

// The value as a 13-digit EAN-13 number, as encode(raw, "ean13") gives it.
QString normalize(const Value& raw);

// The 95 modules of the EAN-13 of code13 (12 or 13 digits, spaces allowed).
std::string modules(const QString& code13);

} // namespace orvanta
