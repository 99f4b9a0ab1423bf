#pragma once
// EAN-13 and EAN-8 symbols: the number-set patterns, the guards and the two encoders, plus the digit
// rules every barcode value shares (a digit is any Unicode decimal digit, lengths count code points).
#include "core/barcode/barcode.h"

#include <QStringView>
#include <array>
#include <set>
#include <string_view>

namespace orvanta {

using EanPattern = std::array<char, 7>;

// Number set A (the L codes) for the digits 0 to 9, as ISO/IEC 15420 gives them.
inline constexpr std::array<std::string_view, 10> EAN_L_TEXT { "0001101", "0011001", "0010011", "0111101",
    "0100011", "0110001", "0101111", "0111011", "0110111", "0001011" };

namespace ean_detail {
constexpr std::array<EanPattern, 10> from_text(const std::array<std::string_view, 10>& texts)
{
    std::array<EanPattern, 10> out {};
    for (size_t d = 0; d < 10; ++d)
        for (size_t m = 0; m < 7; ++m)
            out[d][m] = texts[d][m];
    return out;
}
// Number set C is set A with dark and light swapped.
constexpr std::array<EanPattern, 10> inverted(const std::array<EanPattern, 10>& patterns)
{
    std::array<EanPattern, 10> out {};
    for (size_t d = 0; d < 10; ++d)
        for (size_t m = 0; m < 7; ++m)
            out[d][m] = patterns[d][m] == '0' ? '1' : '0';
    return out;
}
// Number set B is set C read backwards.
constexpr std::array<EanPattern, 10> reversed(const std::array<EanPattern, 10>& patterns)
{
    std::array<EanPattern, 10> out {};
    for (size_t d = 0; d < 10; ++d)
        for (size_t m = 0; m < 7; ++m)
            out[d][m] = patterns[d][6 - m];
    return out;
}
} // namespace ean_detail

inline constexpr std::array<EanPattern, 10> EAN_L = ean_detail::from_text(EAN_L_TEXT);
inline constexpr std::array<EanPattern, 10> EAN_R = ean_detail::inverted(EAN_L);
inline constexpr std::array<EanPattern, 10> EAN_G = ean_detail::reversed(EAN_R);

// For the first digit of an EAN-13: the number set of digits 2 to 7, "L" set A and "G" set B.
inline constexpr std::array<std::string_view, 10> EAN_PARITY { "LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL",
    "LGLLGG", "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL" };

// Module indexes of the EAN-13 start, centre and end guards.
inline const std::set<int> GUARDS { 0, 1, 2, 45, 46, 47, 48, 49, 92, 93, 94 };
inline const std::set<int> EAN8_GUARDS { 0, 1, 2, 31, 32, 33, 34, 35, 64, 65, 66 };

inline constexpr int QUIET_LEFT = 11;
inline constexpr int QUIET_RIGHT = 7;
inline constexpr int TOTAL_MODULES = QUIET_LEFT + 95 + QUIET_RIGHT;
inline constexpr int EAN8_QUIET = 7;

// The EAN-13 of s (12 digits get their check digit, a 13th digit is kept as given; spaces are dropped).
Encoded _ean13(const QString& s);
// The EAN-8 of s (7 digits get their check digit, an 8th digit is kept as given; spaces are dropped).
Encoded _ean8(const QString& s);

// True when text has at least one character and every character is a Unicode decimal digit.
bool is_all_digits(QStringView text);
// The text without U+0020 (no other white space: a tab or a no-break space is not a digit separator).
QString without_spaces(const QString& text);

} // namespace orvanta
