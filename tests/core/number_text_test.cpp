/*
 * Checks how doubles become text in three forms: a fixed number of decimals, a short general form
 * and the shortest exact form. The rounding functions are tested beside the fixed form because
 * they share its rule for halves. The last test covers trimming and counting of Unicode text.
 */
#include "core/number_text.h"
#include "core/unicode_text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace orvanta;

// The stored double is rounded, not the typed digits. 0.125 is stored exactly, so it is a true
// half and goes to the even 0.12. 2.675 is stored slightly low and gives 2.67, while 12.345 is
// stored slightly high and gives 12.35. A negative value that rounds to zero keeps its sign.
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

// Six significant digits, without trailing zeros. 1234567.5 needs an exponent, and 123456.5 is a
// half that goes to the even 123456. NaN loses its sign, infinity keeps it.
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

// The fewest digits that read back as the same double, with ".0" added to whole numbers. The
// exponent form starts at 1e16 and is also used for 0.00001.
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
    // The message is the expected text because a streamed double shows six digits, which would
    // make 1e15 and 1e15 + 0.5 look alike.
    for (const auto& c : cases) EXPECT_EQ(shortest_text(c.value), c.expected) << c.expected;
}

TEST(UnicodeText, TrimAndCount)
{
    EXPECT_EQ(trim_unicode(QString::fromUtf8("\u00a0\x1c x y \u3000\t")), "x y");
    // The zero-width space does not count as white space, so it stays.
    EXPECT_EQ(trim_unicode(QString::fromUtf8("\u200bx")), QString::fromUtf8("\u200bx"));
    EXPECT_EQ(trim_unicode(" \u2028 "), "");
    // Four letters and one emoji. The emoji takes two UTF-16 units, so QString::size() would give
    // 6.
    EXPECT_EQ(code_point_length(QString::fromUtf8("שלום😀")), 5);
    EXPECT_EQ(first_code_points(QString::fromUtf8("😀😀😀"), 2), QString::fromUtf8("😀😀"));
}
