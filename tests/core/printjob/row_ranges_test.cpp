/*
 * Checks the parser for row selections such as "2-15, 20". Its result is a sorted list of
 * intervals that don't overlap, from which both the count and the membership test answer without
 * listing single rows. Text that can't be read raises a RangeError that carries the offending
 * item.
 */
#include "core/printjob/row_ranges.h"

#include <gtest/gtest.h>

using namespace orvanta;

namespace {

using Intervals = std::vector<RowRanges::Interval>;

} // namespace

// Commas and blanks both separate items, and empty ones are skipped. Reversed ends are swapped,
// and intervals that overlap or merely touch are joined: 1-3 and 4-6 become 1-6.
TEST(ParseRanges, ReadsNumbersAndRangesAsMergedIntervals)
{
    struct Case {
        const char* text;
        // Both ends belong to the interval, so 2-15 covers 14 rows and with row 20 the count is
        // 15.
        Intervals intervals;
        std::int64_t count;
    } cases[] = {
        /*0*/ { "", {}, 0 },
        /*1*/ { "  \t ", {}, 0 },
        /*2*/ { "2-15, 20", { { 2, 15 }, { 20, 20 } }, 15 },
        /*3*/ { "2 - 15", { { 2, 15 } }, 14 },
        /*4*/ { "15-2", { { 2, 15 } }, 14 },
        /*5*/ { "2-5, 4-8", { { 2, 8 } }, 7 },
        /*6*/ { "007", { { 7, 7 } }, 1 },
        /*7*/ { "0", { { 0, 0 } }, 1 },
        /*8*/ { ",,3,,  4 5,", { { 3, 5 } }, 3 },
        /*9*/ { "9, 3, 9, 3-3", { { 3, 3 }, { 9, 9 } }, 2 },
        /*10*/ { "10-12 1-2 5", { { 1, 2 }, { 5, 5 }, { 10, 12 } }, 6 },
        /*11*/ { "1-99999999999", { { 1, 99999999999 } }, 99999999999 },
        // beyond any row number: held at the top, never wrapped into small numbers
        /*12*/ { "99999999999999999999999", { { MAX_ROW_NUMBER, MAX_ROW_NUMBER } }, 1 },
        /*13*/ { "5-99999999999999999999999", { { 5, MAX_ROW_NUMBER } }, MAX_ROW_NUMBER - 4 },
        /*14*/ { "1-3,4-6", { { 1, 6 } }, 6 },
    };
    for (const auto& c : cases) {
        const RowRanges wanted = parse_ranges(QString::fromUtf8(c.text));
        EXPECT_EQ(wanted.intervals(), c.intervals) << c.text;
        EXPECT_EQ(wanted.count(), c.count) << c.text;
    }
}

TEST(ParseRanges, MembershipAtTheEdgesOfIntervals)
{
    // The third item swallows the first two, leaving one interval whose far end needs more than 32
    // bits.
    const RowRanges wanted = parse_ranges(QStringLiteral("2-15, 20, 1-99999999999"));
    EXPECT_TRUE(wanted.contains(1));
    EXPECT_TRUE(wanted.contains(99999999999));
    EXPECT_FALSE(wanted.contains(0));
    EXPECT_FALSE(wanted.contains(100000000000));
    // Row 5 lies just past the first interval, and 7 and 9 enclose the interval made of row 8
    // alone.
    const RowRanges gaps = parse_ranges(QStringLiteral("2-4, 8"));
    for (std::int64_t n : { 1, 5, 7, 9 })
        EXPECT_FALSE(gaps.contains(n)) << n;
    for (std::int64_t n : { 2, 3, 4, 8 })
        EXPECT_TRUE(gaps.contains(n)) << n;
}

TEST(ParseRanges, FirstUnreadableItemIsNamed)
{
    struct Case {
        const char* text;
        // Blanks around a dash are gone by the time the item is named: "2 -" is reported as "2-".
        // With several bad items the first is named, so "5, x1, y2" gives x1.
        const char* item;
    } cases[] = {
        /*0*/ { "abc", "abc" },
        /*1*/ { "2, -", "-" },
        /*2*/ { "2-", "2-" },
        /*3*/ { "1, 2 -", "2-" },
        /*4*/ { "-3", "-3" },
        /*5*/ { "3;4", "3;4" },
        /*6*/ { "1-2-3", "1-2-3" },
        /*7*/ { "5, x1, y2", "x1" },
        /*8*/ { "2.5", "2.5" },
        /*9*/ { "٣", "٣" }, // digits of another script are not row numbers
    };
    for (const auto& c : cases) {
        // Stays empty if nothing is thrown, and then the comparison after the try block fails.
        QString item;
        try {
            parse_ranges(QString::fromUtf8(c.text));
        } catch (const RangeError& error) {
            item = error.item();
            EXPECT_EQ(QString::fromStdString(error.what()), item);
        }
        EXPECT_EQ(item, QString::fromUtf8(c.item)) << c.text;
    }
}
