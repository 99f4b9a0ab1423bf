/*
 * Checks the functions that turn preview state into an index or a line of text: which row to show,
 * the row count, the number of warnings and the zoom. Each takes plain values and returns its
 * result, so most tests are tables whose failures name the case number.
 */
#include "core/panels/preview_texts.h"

#include <gtest/gtest.h>
#include <limits>

using namespace orvanta;

namespace {

// A parenthesis follows the name, so this is a plain function call. Directly before a quote, u8
// would be the literal prefix.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The result is the index of the first row number not below the one asked for, or the last index
// if there is none. In { 2, 3, 7, 8 }, 5 leads to 7 at index 2. With no rows the result is 0,
// which then points at no row.
TEST(RowIndexForNumber, FindsTheRowOrTheNextOneAfterAGap)
{
    const std::vector<int> gaps { 2, 3, 7, 8 };
    struct Case {
        std::vector<int> rows;
        int number;
        int index;
    } cases[] = {
        /* 0 exact */ { gaps, 2, 0 },
        /* 1 exact */ { gaps, 7, 2 },
        /* 2 in the gap: the next row */ { gaps, 5, 2 },
        /* 3 in the gap, just after a row */ { gaps, 4, 2 },
        /* 4 last */ { gaps, 8, 3 },
        /* 5 past the last row: the last */ { gaps, 100, 3 },
        /* 6 before the first: the first */ { gaps, 1, 0 },
        /* 7 no rows */ { {}, 5, 0 },
        /* 8 one row */ { { 2 }, 2, 0 },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(row_index_for_number(cases[i].rows, cases[i].number), cases[i].index) << "case " << i;
}

TEST(RowIndexForNumber, AgreesWithAScanOnManyRows)
{
    // Every third row number of a long table, checked against the plain definition.
    std::vector<int> rows;
    for (int n = 2; n < 30000; n += 3)
        rows.push_back(n);
    // A step of 7 lands both on row numbers and in the gaps between them. The last value, 30002,
    // lies past the last row, 29999.
    for (int v = 0; v < 30005; v += 7) {
        // Starts at the last index, which stands if the scan finds no row at or above v.
        int expected = int(rows.size()) - 1;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] >= v) {
                expected = int(i);
                break;
            }
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(row_index_for_number(rows, v), expected) << v;
    }
}

// The range is 0 to n - 1, and 0 when n is 0. The count is unsigned, so comparing -1 with it
// directly would turn -1 into a huge number and pick the last row.
TEST(ClampRowIndex, KeepsTheIndexWithinTheRows)
{
    struct Case {
        int index;
        size_t n;
        int expected;
    } cases[] = {
        /* 0 */ { 1, 4, 1 },
        /* 1 */ { 10, 3, 2 },
        /* 2 */ { -1, 3, 0 },
        /* 3 */ { 5, 0, 0 },
        /* 4 */ { std::numeric_limits<int>::max(), 4, 3 },
        /* 5 */ { std::numeric_limits<int>::min(), 4, 0 },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(clamp_row_index(cases[i].index, cases[i].n), cases[i].expected) << "case " << i;
}

TEST(RowCountNote, GroupsThousandsWithCommas)
{
    EXPECT_EQ(row_count_note(0), u8("באקסל · 0 שורות נתונים"));
    EXPECT_EQ(row_count_note(1), u8("באקסל · 1 שורות נתונים"));
    EXPECT_EQ(row_count_note(20345), u8("באקסל · 20,345 שורות נתונים"));
    EXPECT_EQ(row_count_note(1234567), u8("באקסל · 1,234,567 שורות נתונים"));
}

TEST(WarningsStatusText, CountsEveryPair)
{
    struct Case {
        size_t n;
        const char* text;
    } cases[] = {
        /* 0 */ { 0, "אין בעיות" },
        /* 1 */ { 1, "1 בעיה" },
        /* 2 */ { 2, "2 בעיות" },
        /* 3 */ { 11, "11 בעיות" },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(warnings_status_text(cases[i].n), u8(cases[i].text)) << "case " << i;
}

// The percentage is px_per_mm * 25.4 / 96 * 100. For 8.0 that is 211.67, shown as 212%.
TEST(ZoomPercentText, WholePercentOf96PixelsAnInch)
{
    struct Case {
        double px_per_mm;
        const char* text;
    } cases[] = {
        /* 0 the smallest zoom */ { 1.0, "26%" },
        /* 1 */ { 10.0, "265%" },
        /* 2 the largest zoom */ { 80.0, "2117%" },
        /* 3 exactly 100 % */ { 3.7795275590551185, "100%" },
        /* 4 the canvas default */ { 8.0, "212%" },
        // 12.5 %, 37.5 % and 62.5 % exactly: halves go to the even neighbour.
        /* 5 */ { 0.125 * 3.7795275590551185, "12%" },
        /* 6 */ { 0.375 * 3.7795275590551185, "38%" },
        /* 7 */ { 0.625 * 3.7795275590551185, "62%" },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(zoom_percent_text(cases[i].px_per_mm), u8(cases[i].text)) << "case " << i;
}

TEST(EscapeAmpersands, DoublesEveryAmpersand)
{
    // An existing pair becomes four, so escaping a text twice changes it again.
    EXPECT_EQ(escape_ampersands(u8("פירות & ירקות && עוד")), u8("פירות && ירקות &&&& עוד"));
    EXPECT_EQ(escape_ampersands(u8("ללא")), u8("ללא"));
}

} // namespace
