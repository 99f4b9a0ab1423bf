/*
 * Checks how workbook numbers become dates, through two tables of cases and a few direct calls.
 * One test turns serial day numbers into date-times under both the 1900 and the 1904 day count.
 * The other sorts number formats, given as a code or as a built-in number, into number, date-time,
 * time of day or duration.
 */
#include "core/datasource/workbook_cells.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(WorkbookCells, SerialDayNumbersBecomeDateTimes)
{
    // In the 1900 count serial 59 is 28 February and 61 is 1 March, since spreadsheets give 60 to
    // a 29 February that never was. In the 1904 count day 0 is 1 January 1904, so 0.5 is noon that
    // day.
    struct Case {
        double serial;
        bool date1904;
        const char* expected; // ISO date-time with milliseconds, or empty when it stays a number
    } cases[] = {
        /*0*/ { 1, false, "1900-01-01T00:00:00.000" },
        /*1*/ { 59, false, "1900-02-28T00:00:00.000" },
        /*2*/ { 61, false, "1900-03-01T00:00:00.000" },
        /*3*/ { 45352.5, false, "2024-03-01T12:00:00.000" },
        /*4*/ { 0.5, true, "1904-01-01T12:00:00.000" },
        /*5*/ { 0, true, "1904-01-01T00:00:00.000" },
        /*6*/ { 45352 + 3.0 / 2048, false, "2024-03-01T00:02:06.562" }, // 126562.5 ms exactly: to even
        /*7*/ { 45352 + 1.0 / 2048, false, "2024-03-01T00:00:42.188" },  // 42187.5 ms exactly: to even
        /*8*/ { 45352.9999999999, false, "2024-03-02T00:00:00.000" },    // rounds up to midnight
        /*9*/ { -1, false, "" },
        /*10*/ { 3e6, false, "" },
    };
    for (const auto& c : cases) {
        const Value value = serial_date_time(c.serial, c.date1904);
        if (*c.expected == '\0') {
            EXPECT_FALSE(value.is_date_time()) << c.serial;
            continue;
        }
        ASSERT_TRUE(value.is_date_time()) << c.serial;
        // The first 23 characters end with the milliseconds, so a zone suffix would not upset the
        // comparison.
        EXPECT_EQ(value.date_time().toString(Qt::ISODateWithMs).left(23), c.expected) << c.serial;
    }
}

TEST(WorkbookCells, FormatCodesThatShowDates)
{
    using K = NumberFormatKind;
    // Letters alone do not make a date: the d in "day", [Red] or [$₪-40D] is literal text, a
    // colour or a locale. An m means minutes beside h or s but a month in "mmm", and [h] counts
    // elapsed hours.
    struct Case {
        const char* code;
        K kind;
    } cases[] = {
        /*0*/ { "General", K::Number },
        /*1*/ { "0.00", K::Number },
        /*2*/ { "#,##0.00 [$₪-40D];[RED]-#,##0.00 [$₪-40D]", K::Number },
        /*3*/ { "0.00E+00", K::Number },
        /*4*/ { "\"day\" 0", K::Number },
        /*5*/ { "dd/mm/yyyy", K::DateTime },
        /*6*/ { "DD/MM/YY", K::DateTime },
        /*7*/ { "yyyy\\-mm\\-dd\\ hh:mm:ss", K::DateTime },
        /*8*/ { "[$-F800]dddd, mmmm dd, yyyy", K::DateTime },
        /*9*/ { "mmm", K::DateTime },
        /*10*/ { "h:mm", K::TimeOfDay },
        /*11*/ { "mm:ss", K::TimeOfDay },
        /*12*/ { "[$-409]h:mm:ss AM/PM", K::TimeOfDay },
        /*13*/ { "[h]:mm:ss", K::Duration },
        /*14*/ { "[Red]0.0", K::Number },
    };
    for (const auto& c : cases) EXPECT_EQ(format_code_kind(QString::fromUtf8(c.code)), c.kind) << c.code;
    EXPECT_EQ(builtin_format_kind(14), K::DateTime);
    EXPECT_EQ(builtin_format_kind(22), K::DateTime);
    EXPECT_EQ(builtin_format_kind(20), K::TimeOfDay);
    EXPECT_EQ(builtin_format_kind(46), K::Duration);
    EXPECT_EQ(builtin_format_kind(2), K::Number);
    EXPECT_EQ(builtin_format_kind(49), K::Number);
}
