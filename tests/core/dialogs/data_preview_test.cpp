/*
 * Covers the helpers behind a table preview: how many rows to show, what each row is relative to
 * the header row, how many data rows follow it, and the first record below it. Header rows are
 * counted from 1, and one past the end of the table gives zero rows and an empty record.
 */
#include "core/dialogs/data_preview.h"

#include <gtest/gtest.h>

using namespace orvanta;

namespace {

Table table_of(std::initializer_list<TableRow> rows)
{
    return Table(rows);
}

} // namespace

TEST(DataPreview, RowCountsAndKinds)
{
    // The figures fit min(rows, max(8, header_row + 4)): header row 10 gives 14, header row 1
    // gives 5 and is raised to 8, and a 12-row table cuts 14 down to 12.
    struct Case {
        qsizetype rows;
        int header_row;
        int shown;
    } cases[] = {
        /*0*/ { 3, 1, 3 },
        /*1*/ { 100, 1, 8 },
        /*2*/ { 100, 10, 14 },
        /*3*/ { 12, 10, 12 },
        /*4*/ { 0, 1, 0 },
        /*5*/ { 100, 50, 54 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(preview_row_count(c.rows, c.header_row), c.shown) << c.rows << "/" << c.header_row;
    // The first argument is an index from 0, the second a row number from 1, so index 9 is header
    // row 10.
    EXPECT_EQ(preview_row_kind(8, 10), PreviewRowKind::Above);
    EXPECT_EQ(preview_row_kind(9, 10), PreviewRowKind::Header);
    EXPECT_EQ(preview_row_kind(10, 10), PreviewRowKind::Below);
}

TEST(DataPreview, DataRowsAndFirstRecord)
{
    const Table rows = table_of({
        { "שם", "מחיר", "ברקוד" }, { Value(), "" }, // nothing: skipped
        { " " }, // a blank counts
        { 0 }, // so does zero
        { "חלב", 5.9 }, // shorter than the header
    });
    const QStringList headers { "שם", "מחיר", "ברקוד" };
    EXPECT_EQ(data_row_count(rows, 1), 3);
    EXPECT_EQ(data_row_count(rows, 4), 1);
    EXPECT_EQ(data_row_count(rows, 9), 0) << "a header row past the table";

    const Record first = first_data_record(rows, 1, headers);
    // The record holds every header even though its row has one cell; the two missing cells read
    // as none.
    ASSERT_EQ(first.keys(), headers);
    EXPECT_EQ(first.get("שם"), Value(" "));
    EXPECT_TRUE(first.get("מחיר").is_none());
    EXPECT_TRUE(first.get("ברקוד").is_none());

    const Record later = first_data_record(rows, 4, headers);
    EXPECT_EQ(later.get("שם"), Value("חלב"));
    EXPECT_EQ(later.get("מחיר"), Value(5.9));
    EXPECT_TRUE(first_data_record(rows, 9, {}).empty());
}

TEST(DataPreview, StatusLine)
{
    QStringList twenty;
    for (int i = 1; i <= 20; ++i)
        twenty << QStringLiteral("ש%1").arg(i);
    const QString status = table_status(twenty, 12345);
    EXPECT_EQ(status.section('\n', 0, 0), QStringLiteral("נמצאו 20 שדות · 12,345 שורות נתונים"));
    // The second line stops after 12 names while the count above it still says 20.
    EXPECT_EQ(status.section('\n', 1), QStringList(twenty.mid(0, 12)).join(QStringLiteral("  ·  ")));
    EXPECT_EQ(status.section('\n', 1).split(QStringLiteral("  ·  ")).size(), 12);
    EXPECT_EQ(table_status({}, 0), QStringLiteral("נמצאו 0 שדות · 0 שורות נתונים\n"));
    EXPECT_EQ(no_file_hint(),
        QStringLiteral("בחר קובץ Excel \u200F(xlsx / xls) או CSV. הקובץ נקרא בלבד ולא משתנה."));
}
