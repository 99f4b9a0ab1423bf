#pragma once
// Code 128 symbols in code sets B (one printable ASCII character a symbol) and C (a pair of digits a
// symbol). Never set A, FNC1 to FNC4 or Shift, so a symbol carries plain text and no GS1 structure.
#include "core/barcode/barcode.h"

#include <array>
#include <string_view>

namespace orvanta {

// Bar and space widths of the symbol values 0 to 105, bar first, from ISO/IEC 15417.
inline constexpr std::array<std::string_view, 106> C128_WIDTHS { "212222", "222122", "222221", "121223",
    "121322", "131222", "122213", "122312", "132212", "221213", "221312", "231212", "112232", "122132",
    "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212", "223112", "312131",
    "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121", "111323",
    "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224",
    "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112",
    "142211", "241211", "221114", "413111", "241112", "134111", "111242", "121142", "121241", "114212",
    "124112", "124211", "411212", "421112", "421211", "212141", "214121", "412121", "111143", "111341",
    "131141", "114113", "114311", "411113", "411311", "113141", "114131", "311141", "411131", "211412",
    "211214", "211232" };

using C128Pattern = std::array<char, 11>;

namespace code128_detail {
constexpr std::array<C128Pattern, 106> patterns_from_widths()
{
    std::array<C128Pattern, 106> out {};
    for (size_t value = 0; value < 106; ++value) {
        size_t module = 0;
        for (size_t element = 0; element < 6; ++element)
            for (int k = 0; k < C128_WIDTHS[value][element] - '0'; ++k)
                out[value][module++] = element % 2 == 0 ? '1' : '0';
    }
    return out;
}
} // namespace code128_detail

// The 11-module pattern of every symbol value, '1' a bar module.
inline constexpr std::array<C128Pattern, 106> C128 = code128_detail::patterns_from_widths();
// The stop pattern (widths 2 3 3 1 1 1) with its two-module termination bar.
inline constexpr std::string_view C128_STOP = "1100011101011";

inline constexpr int START_B = 104;
inline constexpr int START_C = 105;
inline constexpr int CODE_B = 100; // from set C to set B
inline constexpr int CODE_C = 99; // from set B to set C
inline constexpr int C128_QUIET = 10;

// The Code 128 symbol of s (non-empty). Throws BarcodeError when a character lies outside
// code points 32 to 126.
Encoded _code128(const QString& s);

} // namespace orvanta
