/*
 * Pins down how doubles and counts become text, how text is read back as a double, and how Unicode
 * strings are trimmed and counted. Most tests walk a local table of inputs and expected results,
 * so a new edge case is one more row, and no state passes from one test to the next. The expected
 * texts are exact, so a change in rounding, in the switch to exponent form or in the sign of zero
 * shows up as a failure.
 */
#include "core/model/number_text.h"
#include "core/model/unicode_text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace orvanta;

// Rounding goes by the value the double really holds, not by the decimal typed in the source.
// 0.125 is an exact tie and goes to the even digit, 0.12, while 2.675 is stored just below its tie
// and gives 2.67, and 12.345 just above, giving 12.35. A negative value that rounds to zero keeps
// its minus sign.
TEST(NumberText, FixedRoundsExactBinaryValueHalvesToEven)
{
    struct Case {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        /*0*/ { 0.125, 2, "0.12" },
        /*1*/ { 2.675, 2, "2.67" },
        /*2*/ { 12.25, 1, "12.2" },
        /*3*/ { 1.0625, 3, "1.062" },
        /*4*/ { 1.0005, 3, "1.000" },
        /*5*/ { 12.345, 2, "12.35" },
        /*6*/ { 1.005, 2, "1.00" },
        /*7*/ { 2.5, 0, "2" },
        /*8*/ { 3.5, 0, "4" },
        /*9*/ { -0.4, 0, "-0" },
        /*10*/ { -0.001, 2, "-0.00" },
        /*11*/ { 1e20, 0, "100000000000000000000" },
    };
    for (const auto& c : cases) EXPECT_EQ(fixed_text(c.value, c.decimals), c.expected) << c.value;
    EXPECT_DOUBLE_EQ(round_to(2.675, 2), 2.67);
    EXPECT_EQ(round_half_even(2.5), 2.0);
    EXPECT_EQ(round_half_even(-2.5), -2.0);
    EXPECT_EQ(round_half_even(3.5), 4.0);
}

// Six significant digits are kept and trailing zeros dropped. 123456.5 is a tie at the sixth digit
// and stays at the even 123456, while 1234567.5 needs seven digits before the point and switches
// to exponent form. The sign shows on zero and infinity but not on NaN.
TEST(NumberText, GeneralFormat)
{
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        { 12.5, "12.5" },
        { 0.1 + 0.2, "0.3" },
        { 123.4567, "123.457" },
        { 1234567.5, "1.23457e+06" },
        { 0.00001, "1e-05" },
        { -0.0, "-0" },
        { 123456.5, "123456" },
        { 5.0, "5" },
        { 999999999999999.0, "1e+15" },
        { std::numeric_limits<double>::infinity(), "inf" },
        { -std::numeric_limits<double>::infinity(), "-inf" },
        { -std::numeric_limits<double>::quiet_NaN(), "nan" },
    };
    for (const auto& c : cases) EXPECT_EQ(general_text(c.value), c.expected) << c.value;
}

// A whole number keeps ".0", so its text still reads as a float. 1e15 is written out in full and
// 1e16 is not; at the small end the switch lies between 0.0001 and 0.00001. 1e15 + 0.5 is exact,
// since doubles of that size are 0.125 apart, so its last digit must not be lost.
TEST(NumberText, ShortestText)
{
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        { 50.0, "50.0" },
        { 0.1, "0.1" },
        { 2.675, "2.675" },
        { 1e15, "1000000000000000.0" },
        { 1e15 + 0.5, "1000000000000000.5" },
        { 1e16, "1e+16" },
        { 2.5e20, "2.5e+20" },
        { 0.0001, "0.0001" },
        { 0.00001, "1e-05" },
        { 1.5e-7, "1.5e-07" },
        { -3.25, "-3.25" },
        { 0.0, "0.0" },
        { -0.0, "-0.0" },
        { 123456789.125, "123456789.125" },
    };
    for (const auto& c : cases) EXPECT_EQ(shortest_text(c.value), c.expected) << c.expected;
}

TEST(UnicodeText, TrimAndCount)
{
    EXPECT_EQ(trim_unicode(QString::fromUtf8("\u00a0\x1c x y \u3000\t")), "x y");
    // U+200B, the zero width space, does not count as white space and stays in place.
    EXPECT_EQ(trim_unicode(QString::fromUtf8("\u200bx")), QString::fromUtf8("\u200bx"));
    EXPECT_EQ(trim_unicode(" \u2028 "), "");
    // Four letters and one emoji make 5, although the emoji takes two UTF-16 units and
    // QString::size() would give 6.
    EXPECT_EQ(code_point_length(QString::fromUtf8("שלום😀")), 5);
    EXPECT_EQ(first_code_points(QString::fromUtf8("😀😀😀"), 2), QString::fromUtf8("😀😀"));
}

TEST(NumberText, ParseDoubleReadsDecimalTextsOnly)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        /*0*/ { "12.5", true, 12.5 },
        /*1*/ { "+3", true, 3 },
        /*2*/ { "-.5", true, -0.5 },
        /*3*/ { "5.", true, 5 },
        /*4*/ { "1E3", true, 1000 },
        // beyond the range of a double: an infinity or a zero of the text's sign
        /*5*/ { "1e400", true, inf },
        /*6*/ { "-1e400", true, -inf },
        /*7*/ { "123456789e999999999999999999", true, inf },
        /*8*/ { "1e-400", true, 0 },
        /*9*/ { "0.000001e-999", true, 0 },
        /*10*/ { "Infinity", true, inf },
        /*11*/ { "-INF", true, -inf },
        /*12*/ { "", false, 0 },
        /*13*/ { "+", false, 0 },
        /*14*/ { "+-1", false, 0 },
        /*15*/ { "nan(0x1)", false, 0 },
        /*16*/ { "0x10", false, 0 },
        /*17*/ { " 1", false, 0 },
        /*18*/ { "1e", false, 0 },
        /*19*/ { "infinit", false, 0 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        double value = 0;
        EXPECT_EQ(parse_double(cases[i].text, value), cases[i].ok) << "case " << i;
        // The value is compared only after a successful parse; what a refused text leaves in it is
        // not pinned down.
        if (cases[i].ok) {
            EXPECT_EQ(value, cases[i].value) << "case " << i;
        }
    }
    double value = 0;
    // The table cannot check these two results with EXPECT_EQ: -0.0 compares equal to 0, and NaN
    // is unequal even to itself.
    ASSERT_TRUE(parse_double("-1e-400", value));
    EXPECT_TRUE(std::signbit(value));
    ASSERT_TRUE(parse_double("nan", value));
    EXPECT_TRUE(std::isnan(value));
}

// Row 6 is the smallest 64-bit value, which has no positive counterpart: negating it as an int64
// to group its digits would overflow.
TEST(NumberText, GroupedCount)
{
    struct Case {
        std::int64_t count;
        const char* expected;
    } cases[] = {
        /*0*/ { 0, "0" },
        /*1*/ { 999, "999" },
        /*2*/ { 1000, "1,000" },
        /*3*/ { 12345, "12,345" },
        /*4*/ { 1234567, "1,234,567" },
        /*5*/ { -1234, "-1,234" },
        /*6*/ { std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808" },
    };
    for (const auto& c : cases) EXPECT_EQ(grouped_count(c.count), c.expected) << c.count;
}
