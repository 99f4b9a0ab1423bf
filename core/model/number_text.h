#pragma once
// Number-to-text rules shared by the project file, token formats and displays.
// Every rounding here works on the exact binary value of the double, halves to even:
// 0.125 -> 0.12 and 2.675 -> 2.67 (the double nearest 2.675 lies just below it).
#include <cstdint>
#include <string>

namespace orvanta {

// v with exactly `decimals` decimals ("-0" and "-0.00" keep the sign of a small negative).
std::string fixed_text(double v, int decimals);

// v rounded to `decimals` decimals, as a double (the value `fixed_text` reads back as).
double round_to(double v, int decimals);

// v rounded to a whole number, halves to even (2.5 -> 2, 3.5 -> 4).
double round_half_even(double v);

// The "g" format: 6 significant digits, trailing zeros dropped, exponent when the decimal
// exponent is below -4 or at least 6 (1234567.5 -> "1.23457e+06"); "inf", "-inf", "nan".
std::string general_text(double v);

// The shortest text that reads back as the same double, plain between 1e-4 and 1e16 with ".0"
// on whole values (50.0), otherwise with an exponent of at least two digits (1e+16, 1e-05).
std::string shortest_text(double v);

// A whole double written in plain decimal digits however large (1e20 -> 1 and twenty zeros).
std::string whole_text(double v);

// A count with "," between groups of three digits, whatever the locale: 1234567 -> "1,234,567".
std::string grouped_count(std::int64_t count);

// Reads a whole decimal text as a double; false when it is not one.
bool parse_double(const std::string& text, double& out);

} // namespace orvanta
