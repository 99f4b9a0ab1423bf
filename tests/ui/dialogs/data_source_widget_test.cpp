/*
 * Feeds DataSourceWidget small generated CSV files and a fixture workbook, then compares its
 * controls, preview table and status text with what datasource(), headers() and first_record()
 * answer. A file comes in through the constructor, through browse() with a replaced file prompt,
 * or through _open() directly. Header rows count from 1 while table rows count from 0, so header
 * row 10 is table row 9.
 */
#include "ui/dialogs/data_source_widget.h"

#include "ui/theme/theme.h"
#include "ui/widgets/prompts.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

const QString MIXED_XLSX = QStringLiteral(ORVANTA_FIXTURES "/workbooks/mixed.xlsx");

// gtest builds a new fixture for each test, so every test has its own temporary directory and
// names such as a.csv can be reused. The directory is removed with the fixture.
class DataSourceWidgetTest : public ::testing::Test {
protected:
    // The file closes when `file` goes out of scope, so the text is on disk before a caller opens
    // the returned path. The check is EXPECT_TRUE because a fatal one needs a void function.
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // A CSV with `n` data rows under one header row of `columns` names.
    QString table_csv(const QString& name, int columns, int n)
    {
        // Data rows fill the first column alone: with 3 columns, row 1 is the value, then two
        // commas.
        QByteArray text;
        for (int c = 1; c <= columns; ++c)
            text += (c > 1 ? "," : "") + QByteArray("ש") + QByteArray::number(c);
        text += "\n";
        for (int r = 1; r <= n; ++r)
            text += "ערך" + QByteArray::number(r) + QByteArray(columns - 1, ',') + "\n";
        return write(name, text);
    }

    QTemporaryDir dir;
};

TEST_F(DataSourceWidgetTest, CsvHasNoSheets)
{
    const QString csv = table_csv("a.csv", 3, 2);
    // The stored sheet name has no meaning for a CSV, and datasource() must answer without it.
    DataSourceWidget w(DataSource { csv, QStringLiteral("גיליון"), 1 });
    EXPECT_EQ(w.path->text(), csv);
    EXPECT_TRUE(w.sheet->isHidden());
    EXPECT_TRUE(w.sheet_lbl->isHidden());
    ASSERT_TRUE(w.datasource().has_value());
    EXPECT_EQ(*w.datasource(), (DataSource { csv, QString(), 1 }));
    EXPECT_EQ(w.headers(), (QStringList { "ש1", "ש2", "ש3" }));
    EXPECT_EQ(w.status->text(), QStringLiteral("נמצאו 3 שדות · 2 שורות נתונים\nש1  ·  ש2  ·  ש3"));
}

TEST_F(DataSourceWidgetTest, WorkbookSheetFromTheStoredChoice)
{
    // A stored name that the workbook has is kept; one that it lacks falls back to Data.
    struct Case {
        const char* stored;
        const char* current;
    } cases[] = {
        /*0*/ { "מחירון", "מחירון" },
        /*1*/ { "Notes", "Notes" },
        /*2*/ { "אין כזה", "Data" },
        /*3*/ { "", "Data" },
    };
    for (const auto& c : cases) {
        DataSourceWidget w(DataSource { MIXED_XLSX, QString::fromUtf8(c.stored), 1 });
        EXPECT_FALSE(w.sheet->isHidden());
        EXPECT_EQ(w.sheet->count(), 3);
        EXPECT_EQ(w.sheet->currentText(), QString::fromUtf8(c.current)) << c.stored;
        EXPECT_EQ(w.datasource()->sheet, QString::fromUtf8(c.current));
    }
}

TEST_F(DataSourceWidgetTest, StoredHeaderRowIsKeptInRange)
{
    const QString csv = table_csv("a.csv", 2, 3);
    // The limits are 1 and 50 and do not depend on the file: 7 is kept although this file has just
    // 4 rows.
    for (auto [stored, shown] : { std::pair { 0, 1 }, std::pair { 60, 50 }, std::pair { 7, 7 } }) {
        DataSourceWidget w(DataSource { csv, QString(), stored });
        EXPECT_EQ(w.header->value(), shown) << stored;
        EXPECT_EQ(w.datasource()->header_row, shown);
    }
}

TEST_F(DataSourceWidgetTest, PreviewMarksTheHeaderRow)
{
    {
        DataSourceWidget w(DataSource { table_csv("small.csv", 2, 2), QString(), 1 });
        ASSERT_EQ(w.table->rowCount(), 3);
        const QTableWidgetItem* head = w.table->item(0, 0);
        EXPECT_EQ(head->text(), QStringLiteral("ש1"));
        EXPECT_EQ(head->background().color(), QColor(theme::ACCENT_SOFT));
        EXPECT_EQ(head->foreground().color(), QColor(theme::ACCENT));
        EXPECT_TRUE(head->font().bold());
        EXPECT_FALSE(w.table->item(1, 0)->font().bold());
        EXPECT_EQ(w.table->item(1, 0)->foreground().style(), Qt::NoBrush)
            << "rows below keep the default look";
    }
    {
        // The file has 31 rows. With the header at row 10 the preview shows 14 rows, four past the
        // header, and the nine above it are faint. Row 10 has text in its first cell alone, yet 3
        // fields are counted.
        DataSourceWidget w(DataSource { table_csv("long.csv", 3, 30), QString(), 10 });
        EXPECT_EQ(w.table->rowCount(), 14);
        for (int r = 0; r < 9; ++r)
            EXPECT_EQ(w.table->item(r, 0)->foreground().color(), QColor(theme::FAINT)) << r;
        EXPECT_TRUE(w.table->item(9, 0)->font().bold());
        EXPECT_EQ(w.table->item(13, 0)->foreground().style(), Qt::NoBrush);
        // Rows 11 to 31 are data under the header at row 10.
        EXPECT_TRUE(w.status->text().startsWith(QStringLiteral("נמצאו 3 שדות · 21 שורות נתונים")));
        // Made after the constructor has loaded the file, so it counts only what the new header
        // row causes.
        QSignalSpy changed(&w, &DataSourceWidget::changed);
        w.header->setValue(2);
        EXPECT_EQ(changed.count(), 1) << "a header-row change refreshes from memory";
        EXPECT_EQ(w.table->rowCount(), 8);
    }
}

TEST_F(DataSourceWidgetTest, HeaderRowBeyondTheTable)
{
    // The file has 4 rows, so every previewed row lies above header row 20. The status still has
    // its line break, followed by an empty list of names.
    DataSourceWidget w(DataSource { table_csv("a.csv", 2, 3), QString(), 20 });
    for (int r = 0; r < w.table->rowCount(); ++r)
        EXPECT_EQ(w.table->item(r, 0)->foreground().color(), QColor(theme::FAINT));
    EXPECT_EQ(w.status->text(), QStringLiteral("נמצאו 0 שדות · 0 שורות נתונים\n"));
    EXPECT_TRUE(w.first_record().empty());
}

TEST_F(DataSourceWidgetTest, TwentyNamesListedAsTwelve)
{
    DataSourceWidget w(DataSource { table_csv("wide.csv", 20, 1234), QString(), 1 });
    // The first line holds the counts, with a comma in the thousands, and the second the names.
    // The count stays 20 although the list stops at 12.
    const QStringList lines = w.status->text().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("נמצאו 20 שדות · 1,234 שורות נתונים"));
    EXPECT_EQ(lines[1].split(QStringLiteral("  ·  ")).size(), 12);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("ש12")));
}

TEST_F(DataSourceWidgetTest, FirstRecordSkipsEmptyRows)
{
    // The second line has nothing but separators. The third has one cell for three headers, so the
    // record's keys have to come from the header and not from the cells present.
    const QString csv = write("gaps.csv", "שם,מחיר,ברקוד\n,,\n0\nחלב,5.9\n");
    DataSourceWidget w(DataSource { csv, QString(), 1 });
    const Record first = w.first_record();
    EXPECT_EQ(first.keys(), (QStringList { "שם", "מחיר", "ברקוד" }));
    EXPECT_FALSE(first.get("שם").is_none()) << "a row whose only value is 0 is a record";
    EXPECT_TRUE(first.get("ברקוד").is_none()) << "missing columns are none";
    EXPECT_EQ(w.table->columnCount(), 3);
}

TEST_F(DataSourceWidgetTest, NoFileAndDroppedChoice)
{
    DataSourceWidget w;
    EXPECT_FALSE(w.datasource().has_value());
    EXPECT_TRUE(w.headers().isEmpty());
    EXPECT_TRUE(w.status->text().startsWith(QStringLiteral("בחר קובץ Excel")));
    DataSourceWidget missing(DataSource { dir.filePath("gone.csv"), QString(), 1 });
    EXPECT_FALSE(missing.datasource().has_value()) << "a stored file that is gone is not opened";

    DataSourceWidget chosen(DataSource { table_csv("a.csv", 2, 2), QString(), 1 });
    // Both members are cleared by hand, without _open(). The answers must follow their present
    // state and not a copy kept from construction.
    chosen.path->clear();
    chosen.rows.clear();
    EXPECT_FALSE(chosen.datasource().has_value());
    EXPECT_TRUE(chosen.headers().isEmpty());
    EXPECT_TRUE(chosen.first_record().empty());
}

TEST_F(DataSourceWidgetTest, BrowseStartsAtTheFirstSheetAndHeaderRowOne)
{
    DataSourceWidget w(DataSource { MIXED_XLSX, QStringLiteral("Notes"), 5 });
    const QString csv = table_csv("next.csv", 2, 2);
    // `asked` and `csv` are captured by reference, so the previous handler is put back before they
    // go out of scope.
    prompts::FileRequest asked {};
    const auto previous = prompts::set_open_file_handler([&](const prompts::FileRequest& r) {
        asked = r;
        return csv;
    });
    w.browse();
    prompts::set_open_file_handler(previous);
    EXPECT_EQ(asked.title, QStringLiteral("בחר קובץ נתונים"));
    EXPECT_EQ(asked.filter, QStringLiteral("קבצי נתונים (*.xlsx *.xlsm *.xls *.csv *.txt)"));
    EXPECT_EQ(asked.dir, QStringLiteral(ORVANTA_FIXTURES "/workbooks"));
    EXPECT_EQ(*w.datasource(), (DataSource { csv, QString(), 1 }));

    // `cancel` holds the handler that was replaced, not the one that cancels, so passing it back
    // restores the earlier state. The empty path returned by the lambda stands for a closed
    // dialog.
    const auto cancel = prompts::set_open_file_handler([](const prompts::FileRequest&) { return QString(); });
    w.browse();
    prompts::set_open_file_handler(cancel);
    EXPECT_EQ(w.path->text(), csv) << "a cancelled dialog changes nothing";
}

TEST_F(DataSourceWidgetTest, EmptyFileShowsZeroCountsNotTheLastFile)
{
    DataSourceWidget w(DataSource { table_csv("full.csv", 3, 5), QString(), 1 });
    ASSERT_TRUE(w.status->text().startsWith(QStringLiteral("נמצאו 3 שדות · 5 שורות נתונים")));
    // Loads a second file into the same widget, so counts or preview rows left from the first
    // would show.
    w._open(write("empty.csv", ""), QString(), 1);
    EXPECT_EQ(w.status->text(), QStringLiteral("נמצאו 0 שדות · 0 שורות נתונים\n"));
    EXPECT_EQ(w.table->rowCount(), 0);
}

TEST_F(DataSourceWidgetTest, UnreadableFileWarns)
{
    DataSourceWidget w;
    // Unlike the constructor, which drops a stored file that is gone, _open() keeps the path it
    // was given and puts the failure in the status.
    w._open(dir.filePath("gone.csv"), QString(), 1);
    EXPECT_EQ(w.status->text(), QStringLiteral("⚠ קובץ הנתונים לא נמצא"));
    EXPECT_EQ(w.table->rowCount(), 0);
    EXPECT_TRUE(w.headers().isEmpty());
    ASSERT_TRUE(w.datasource().has_value()) << "the chosen path is still answered";
    // This file does exist, so the warning has to be about its type and not about a missing file.
    const QString bad = write("bad.pdf", "%PDF");
    w._open(bad, QString(), 1);
    EXPECT_EQ(w.status->text(), QStringLiteral("⚠ סוג קובץ לא נתמך. נתמכים: xlsx, xls, csv"));
}

} // namespace
} // namespace orvanta
