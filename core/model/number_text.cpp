#include "core/model/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <limits>
#include <string>

namespace orvanta {

namespace {

// Enough for the fixed form of the largest double with a few hundred decimals.
constexpr int kBufferSize = 1200;

std::string special_text(double v)
{
    if (std::isnan(v)) return "nan";
    return v < 0 ? "-inf" : "inf";
}

} // namespace

std::string fixed_text(double v, int decimals)
{
    if (!std::isfinite(v)) return special_text(v);
    if (decimals < 0) decimals = 0;
    if (decimals > 300) decimals = 300;
    char buffer[kBufferSize];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

double round_to(double v, int decimals)
{
    if (!std::isfinite(v)) return v;
    double out = 0;
    parse_double(fixed_text(v, decimals), out);
    return out;
}

double round_half_even(double v)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even unless someone changed it.
    return std::nearbyint(v);
}

std::string general_text(double v)
{
    if (!std::isfinite(v)) return special_text(v);
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string shortest_text(double v)
{
    if (!std::isfinite(v)) return special_text(v);
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    std::string scientific(buffer, result.ptr);

    // Split "-d.ddde+XX" into sign, digits and the decimal exponent of the first digit.
    std::string sign;
    size_t pos = 0;
    if (scientific[0] == '-') {
        sign = "-";
        pos = 1;
    }
    size_t e_pos = scientific.find('e');
    std::string digits;
    for (size_t i = pos; i < e_pos; ++i)
        if (scientific[i] != '.') digits += scientific[i];
    int exponent = std::atoi(scientific.c_str() + e_pos + 1);

    if (exponent >= -4 && exponent < 16) {
        std::string text;
        if (exponent < 0) {
            text = "0." + std::string(size_t(-exponent - 1), '0') + digits;
        } else if (size_t(exponent) + 1 >= digits.size()) {
            text = digits + std::string(size_t(exponent) + 1 - digits.size(), '0') + ".0";
        } else {
            text = digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
        }
        return sign + text;
    }
    std::string mantissa = digits.substr(0, 1);
    if (digits.size() > 1) mantissa += "." + digits.substr(1);
    std::string exponent_digits = std::to_string(std::abs(exponent));
    if (exponent_digits.size() < 2) exponent_digits = "0" + exponent_digits;
    return sign + mantissa + "e" + (exponent < 0 ? "-" : "+") + exponent_digits;
}

std::string whole_text(double v)
{
    return fixed_text(v, 0);
}

std::string grouped_count(std::int64_t count)
{
    // Through unsigned so that the most negative count has a magnitude too.
    std::uint64_t magnitude = count < 0 ? 0 - std::uint64_t(count) : std::uint64_t(count);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return count < 0 ? "-" + out : out;
}

namespace {

// Beyond the range of a double a decimal text reads as an infinity (overflow) or a zero
// (underflow) of its sign, as a float parser that rounds correctly gives it.
double out_of_range_value(const char* begin, const char* end)
{
    const bool negative = begin != end && *begin == '-';
    if (negative) ++begin;
    // The decimal exponent of the first non-zero digit, clamped so huge exponents cannot overflow.
    long long point_shift = 0;
    bool seen_point = false;
    bool seen_digit = false;
    long long first_digit_place = 0;
    long long place = 0;
    const char* p = begin;
    for (; p != end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            seen_point = true;
            continue;
        }
        if (!seen_point) ++point_shift;
        if (!seen_digit && *p != '0') {
            seen_digit = true;
            first_digit_place = place;
        }
        ++place;
    }
    long long exponent = 0;
    if (p != end) {
        ++p;
        bool exponent_negative = false;
        if (p != end && (*p == '+' || *p == '-')) exponent_negative = *p++ == '-';
        for (; p != end; ++p) exponent = std::min(exponent * 10 + (*p - '0'), 100000000LL);
        if (exponent_negative) exponent = -exponent;
    }
    const double magnitude = seen_digit && point_shift - first_digit_place + exponent > 0
        ? std::numeric_limits<double>::infinity()
        : 0.0;
    return negative ? -magnitude : magnitude;
}

} // namespace

bool parse_double(const std::string& text, double& out)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-') return false;
    }
    if (begin == end) return false;
    // "nan(...)" is a C form that decimal texts never use.
    for (const char* p = begin; p != end; ++p)
        if (*p == '(') return false;
    double value = 0;
    auto result = std::from_chars(begin, end, value);
    if (result.ptr != end) return false;
    if (result.ec == std::errc::result_out_of_range) {
        out = out_of_range_value(begin, end);
        return true;
    }
    if (result.ec != std::errc()) return false;
    out = value;
    return true;
}

} // namespace orvanta
