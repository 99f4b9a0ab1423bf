/*
 * Turns text into EAN-13 and EAN-8 symbols and supplies the digit tests and check-digit arithmetic
 * they rest on. Text is read by code point, so a digit outside the basic plane counts once. Both
 * encoders first pass through full_digits, which fixes the length or throws BarcodeError; after
 * that, table lookups by digit value stay in range. Bars are appended strictly left to right,
 * because the guard indexes and text groups are fixed module positions. No state is kept between
 * calls.
 */
#include "core/barcode/barcode_ean.h"

#include <QChar>
#include <string>
#include <vector>

namespace orvanta {

namespace {

// Calls f with each code point of text; a lone surrogate is passed on as itself.
template <class F> void for_each_code_point(QStringView text, F f)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        // The bounds test comes before the read of the next unit, so a high surrogate ending the
        // text falls to the other branch.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            f(QChar::surrogateToUcs4(unit, text[i + 1]));
            ++i;
        } else {
            f(char32_t(unit.unicode()));
        }
    }
}

bool is_digit(char32_t code_point)
{
    // The category decides, not the digit value: a superscript two has a value but is no decimal
    // digit, so it is refused.
    return QChar::category(code_point) == QChar::Number_DecimalDigit;
}

void append(std::string& bars, const EanPattern& pattern)
{
    bars.append(pattern.data(), pattern.size());
}

int digit_value(char32_t code_point)
{
    return QChar::digitValue(code_point);
}

QString digits_text(const std::u32string& digits, size_t first, size_t count)
{
    return QString::fromStdU32String(digits.substr(first, count));
}

// The digits of s with its spaces dropped and the check digit appended when it is missing; the
// given last digit is kept even when it differs from the computed one (shops print such codes).
std::u32string full_digits(const QString& s, size_t full_length, const QString& symbology_name)
{
    const QString d = without_spaces(s);
    if (!is_all_digits(d))
        throw BarcodeError(QStringLiteral("'") + s + QStringLiteral("' מכיל תווים שאינם ספרות (")
            + symbology_name + QStringLiteral(")"));
    std::u32string digits = d.toStdU32String();
    const size_t given = digits.size();
    // The added digit is ASCII whatever script the others use; later steps compare and look up by
    // value, so a mixture works.
    if (given == full_length - 1) digits += char32_t(check_digit(d).at(0).unicode());
    // The encoders index the digits at fixed places and rely on this exact length.
    if (digits.size() != full_length)
        throw BarcodeError(QStringLiteral("'") + s + QStringLiteral("' באורך ") + QString::number(given)
            + QStringLiteral(" - ") + symbology_name + QStringLiteral(" דורש ")
            + QString::number(full_length - 1) + QStringLiteral(" או ") + QString::number(full_length)
            + QStringLiteral(" ספרות"));
    return digits;
}

} // namespace

bool is_all_digits(QStringView text)
{
    bool all = !text.isEmpty();
    for_each_code_point(text, [&](char32_t c) { all = all && is_digit(c); });
    return all;
}

QString without_spaces(const QString& text)
{
    if (!text.contains(QLatin1Char(' '))) return text;
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

QString check_digit(const QString& digits)
{
    std::vector<int> values;
    // A character without a digit value counts as 0 but still takes a place, so the weights of the
    // others do not shift.
    for_each_code_point(digits, [&](char32_t c) { values.push_back(std::max(0, digit_value(c))); });
    int sum = 0;
    int place = 0;
    // Weights run 3, 1, 3 from the right, which makes one rule serve both 7 and 12 digits. For
    // 729000000001 the sum is 3 + 9 + 6 + 7 = 25, giving 5.
    for (auto it = values.rbegin(); it != values.rend(); ++it, ++place)
        sum += *it * (place % 2 == 0 ? 3 : 1);
    // The outer remainder turns 10 into 0 when the sum is a multiple of 10.
    return QString(QChar(u'0' + (10 - sum % 10) % 10));
}

std::optional<QString> needed_check_digit(const Encoded& enc)
{
    if (enc.kind != QLatin1String("ean13") && enc.kind != QLatin1String("ean8")) return std::nullopt;
    const std::u32string digits = enc.text.toStdU32String();
    // Without this the size minus one below would wrap around.
    if (digits.empty()) return std::nullopt;
    const QString needed = check_digit(QString::fromStdU32String(digits.substr(0, digits.size() - 1)));
    // Values are compared, not characters, so a right check digit in another script is accepted.
    if (digit_value(digits.back()) == needed.at(0).digitValue()) return std::nullopt;
    return needed;
}

QString wrong_check_digit_text(const QString& needed)
{
    return QStringLiteral("ספרת הביקורת של הברקוד שגויה (צריכה להיות ") + needed + QStringLiteral(")");
}

Encoded _ean13(const QString& s)
{
    const std::u32string digits = full_digits(s, 13, QStringLiteral("EAN-13"));
    // The first digit gets no bars of its own; it is carried by the choice of sets for the next
    // six. A leading 7 selects LGLGLG.
    const std::string_view parity = EAN_PARITY[size_t(digit_value(digits[0]))];
    Encoded out;
    out.kind = QStringLiteral("ean13");
    out.text = QString::fromStdU32String(digits);
    // 3 + 42 + 5 + 42 + 3 modules; the centre guard thus starts at 45, as GUARDS expects.
    out.bars.reserve(95);
    out.bars += "101";
    for (size_t i = 1; i <= 6; ++i) {
        const auto& set = parity[i - 1] == 'L' ? EAN_L : EAN_G;
        append(out.bars, set[size_t(digit_value(digits[i]))]);
    }
    out.bars += "01010";
    for (size_t i = 7; i <= 12; ++i)
        append(out.bars, EAN_R[size_t(digit_value(digits[i]))]);
    out.bars += "101";
    out.quiet_left = QUIET_LEFT;
    out.quiet_right = QUIET_RIGHT;
    out.guards = GUARDS;
    // The first digit is printed in the quiet zone over modules -9 to -3, two modules clear of the
    // start guard.
    out.groups = {
        { -9, 7, digits_text(digits, 0, 1) },
        { 3, 42, digits_text(digits, 1, 6) },
        { 50, 42, digits_text(digits, 7, 6) },
    };
    return out;
}

Encoded _ean8(const QString& s)
{
    const std::u32string digits = full_digits(s, 8, QStringLiteral("EAN-8"));
    Encoded out;
    out.kind = QStringLiteral("ean8");
    out.text = QString::fromStdU32String(digits);
    out.bars.reserve(67);
    out.bars += "101";
    // All eight digits have bars here, so the left half uses set L throughout and no parity is
    // looked up.
    for (size_t i = 0; i < 4; ++i)
        append(out.bars, EAN_L[size_t(digit_value(digits[i]))]);
    out.bars += "01010";
    for (size_t i = 4; i < 8; ++i)
        append(out.bars, EAN_R[size_t(digit_value(digits[i]))]);
    out.bars += "101";
    out.quiet_left = EAN8_QUIET;
    out.quiet_right = EAN8_QUIET;
    out.guards = EAN8_GUARDS;
    // Each half is 4 x 7 = 28 modules; the second starts at 36, after the centre guard at 31 to
    // 35.
    out.groups = {
        { 3, 28, digits_text(digits, 0, 4) },
        { 36, 28, digits_text(digits, 4, 4) },
    };
    return out;
}

std::string modules(const QString& code13)
{
    return _ean13(code13).bars;
}

} // namespace orvanta
