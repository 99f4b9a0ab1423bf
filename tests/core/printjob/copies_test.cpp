/*
 * Checks the two ways a number of copies is obtained: from a data value, where anything unusable
 * falls back to 1, and from typed text, where it falls back to 0. Both hold large numbers at
 * MAX_COPIES instead of letting them wrap. The last test writes counts out as cell text and reads
 * them back.
 */
#include "core/printjob/copies.h"

#include <QDate>
#include <gtest/gtest.h>
#include <limits>

using namespace orvanta;

// Truncation comes before the fallback: 4.7 gives 4, but 0.9 becomes 0 and therefore 1. A finite
// 1e300 is held at MAX_COPIES, while infinity, also when it comes from the text "1e999", counts as
// no number and gives 1.
TEST(DefaultCopies, ColumnValueTruncatedElseOne)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Value value;
        int copies;
    } cases[] = {
        /*0*/ { "float", 4.7, 4 },
        /*1*/ { "text float", "4.7", 4 },
        /*2*/ { "blanks around", " 4 ", 4 },
        /*3*/ { "exponent", "1e2", 100 },
        /*4*/ { "integer", 3, 3 },
        /*5*/ { "zero", 0, 1 },
        /*6*/ { "negative", -2, 1 },
        /*7*/ { "below one", 0.9, 1 },
        /*8*/ { "empty text", "", 1 },
        /*9*/ { "not a number", "abc", 1 },
        /*10*/ { "decimal comma", "3,5", 1 },
        /*11*/ { "date", QDate(2026, 12, 17), 1 },
        /*12*/ { "none", Value(), 1 },
        /*13*/ { "above the editor's limit is kept", 25000, 25000 },
        /*14*/ { "text above the editor's limit", "25000", 25000 },
        /*15*/ { "float above the int range", 1e300, MAX_COPIES },
        /*16*/ { "integer above the int range", std::int64_t(99999999999), MAX_COPIES },
        /*17*/ { "text above the int range", "99999999999", MAX_COPIES },
        /*18*/ { "infinite", inf, 1 },
        /*19*/ { "text overflowing a double", "1e999", 1 },
        /*20*/ { "not a number float", std::nan(""), 1 },
        /*21*/ { "negative integer at the limit", std::numeric_limits<std::int64_t>::min(), 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(default_copies(c.value), c.copies) << c.name;
}

// Length alone can't decide overflow: a long run of nines is held at MAX_COPIES, yet an equally
// long text of zeros ending in 5 reads as 5.
TEST(ReadCopies, WholeNumbersOnlyAndNeverWrapped)
{
    struct Case {
        const char* text;
        int copies;
    } cases[] = {
        /*0*/ { "", 0 },
        /*1*/ { "3", 3 },
        /*2*/ { " 12 ", 12 },
        /*3*/ { "0", 0 },
        /*4*/ { "-4", 0 },
        /*5*/ { "2.5", 0 },
        /*6*/ { "abc", 0 },
        /*7*/ { "+7", 7 },
        /*8*/ { "0009", 9 },
        /*9*/ { "25000", 25000 },
        /*10*/ { "1000000", MAX_COPIES },
        /*11*/ { "1000001", MAX_COPIES },
        /*12*/ { "99999999999999999999999", MAX_COPIES },
        /*13*/ { "00000000000000000000005", 5 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_copies(QString::fromUtf8(c.text)), c.copies) << c.text;
}

TEST(ReadCopies, CellTextReadsBackTheSameCopies)
{
    for (int copies : { 0, 1, 9999, 25000, MAX_COPIES })
        EXPECT_EQ(read_copies(copies_text(copies)), copies) << copies;
    // Zero is written as empty text, which read_copies turns back into 0, so the round trip still
    // holds.
    EXPECT_EQ(copies_text(0), QString());
    // 1 << 40 has 32 zero low bits and would become 0 if it were narrowed to int before clamping.
    for (std::int64_t copies : { std::int64_t(-5), std::int64_t(MAX_COPIES) + 1, std::int64_t(1) << 40 })
        EXPECT_EQ(clamp_copies(copies), copies < 0 ? 0 : MAX_COPIES) << copies;
}
