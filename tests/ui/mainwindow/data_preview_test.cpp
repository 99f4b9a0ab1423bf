#include "tests/ui/mainwindow/window_fixture.h"

#include "core/datasource/datasource.h"
#include "ui/canvas/label_scene.h"
#include "ui/dialogs/print_dialog.h"
#include "ui/panels/fields_panel.h"
#include "ui/panels/preview_bar.h"
#include "ui/widgets/widgets.h"

#include <QAbstractButton>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTextStream>

namespace orvanta::testing {
namespace {

class DataPreview : public WindowTest {
protected:
    // A CSV beside the project with `n` rows of name, price and code.
    void write_table(const QString& path, int n)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream out(&file);
        out << "שם מוצר,מחיר,קוד\n";
        for (int i = 1; i <= n; ++i)
            out << "מוצר " << i << "," << i << ".5," << (1000 + i) << "\n";
    }

    // A saved project in its own folder, bound to "table.csv" beside it by a relative path.
    QString bound_project(int n_rows)
    {
        const QString folder = home.file("shop");
        QDir().mkpath(folder);
        write_table(QDir(folder).filePath("table.csv"), n_rows);
        Project p;
        p.name = QStringLiteral("חנות");
        p.fields = { { "שם", "שם מוצר", "דוגמה" }, { "מחיר", "מחיר", "9.90" }, { "ידני", "", "קבוע" } };
        p.datasource = DataSource { "table.csv" };
        p.templates.push_back(std::make_shared<Template>());
        const QString path = QDir(folder).filePath("חנות.tvlx");
        p.save(path);
        return path;
    }
};

TEST_F(DataPreview, RelativeDataPathIsReadBesideTheProject)
{
    // Started from another folder, so a read against the working folder would fail.
    win->open_project(bound_project(3));
    EXPECT_FALSE(win->data_error);
    EXPECT_EQ(win->headers(), (QStringList { "שם מוצר", "מחיר", "קוד" }));
    ASSERT_EQ(win->records.size(), 3u);
    EXPECT_EQ(win->records[1].keys(), (QStringList { "שם", "מחיר", "ידני", ROW_KEY }));
    EXPECT_EQ(win->records[1].get("שם"), Value("מוצר 2"));
    EXPECT_EQ(win->records[1].get("ידני"), Value("קבוע"));
    EXPECT_EQ(win->records[1].get(ROW_KEY), Value(3));
    EXPECT_EQ(win->project()->datasource->path, "table.csv");
    EXPECT_EQ(win->preview_mode, "data");
    EXPECT_EQ(win->record_description(), QStringLiteral("נתונים: שורה 2 באקסל · מוצר 1"));
    EXPECT_EQ(win->current_record().get("שם"), Value("מוצר 1"));
    EXPECT_EQ(win->make_ctx().counter, 1);
    win->current_template()->counter_start = 100;
    EXPECT_EQ(win->make_ctx().counter, 100);
}

TEST_F(DataPreview, DeletedFileFallsBackToSamples)
{
    win->open_project(bound_project(3));
    QFile::remove(home.file("shop/table.csv"));
    win->load_data(true);
    EXPECT_TRUE(win->headers().isEmpty());
    EXPECT_TRUE(win->records.empty());
    ASSERT_TRUE(win->data_error);
    EXPECT_EQ(win->preview_mode, "sample");
    EXPECT_EQ(win->statusBar()->currentMessage(), QStringLiteral("⚠ ") + *win->data_error);
    EXPECT_EQ(win->current_record().get("שם"), Value("דוגמה"));
    EXPECT_EQ(win->record_description(), QStringLiteral("נתונים: ערכי הדוגמה של השדות"));
}

TEST_F(DataPreview, RowIndexIsClampedByEachLoad)
{
    win->open_project(bound_project(10));
    struct Case {
        int index_before;
        int rows;
        int index_after;
    };
    const Case cases[] = {
        /* 0 */ { 7, 5, 4 },
        /* 1 */ { 3, 20, 3 },
        /* 2 */ { 3, 0, 0 },
    };
    for (const Case& c : cases) {
        win->row_index = c.index_before;
        write_table(home.file("shop/table.csv"), c.rows);
        win->load_data();
        EXPECT_EQ(win->row_index, c.index_after) << c.index_before << " " << c.rows;
    }
}

TEST_F(DataPreview, LoadNoteCountsRowsWithCommas)
{
    win->open_project(bound_project(1234));
    win->load_data(true);
    EXPECT_EQ(win->statusBar()->currentMessage(), QStringLiteral("נטענו 1,234 שורות"));
    win->statusBar()->clearMessage();
    win->load_data(false);
    EXPECT_TRUE(win->statusBar()->currentMessage().isEmpty());
}

TEST_F(DataPreview, PreviewRowIsKeptInRange)
{
    win->open_project(bound_project(10));
    const std::pair<int, int> cases[] = { { -3, 0 }, { 1000, 9 }, { 4, 4 } };
    for (const auto& [asked, shown] : cases) {
        win->_preview_row(asked);
        EXPECT_EQ(win->row_index, shown);
    }
}

TEST_F(DataPreview, SearchMovesToTheNextMatchOrSaysNotFound)
{
    win->open_project(bound_project(12));
    win->_preview_row(0);
    win->_search("  מוצר 1");
    EXPECT_EQ(win->row_index, 9); // "מוצר 10" after the shown "מוצר 1"
    win->_search("מוצר 1");
    EXPECT_EQ(win->row_index, 10);
    win->_search("   ");
    EXPECT_EQ(win->row_index, 10);
    EXPECT_TRUE(win->statusBar()->currentMessage().isEmpty());
    win->_search("חלב");
    EXPECT_EQ(win->row_index, 10);
    EXPECT_EQ(win->statusBar()->currentMessage(), QStringLiteral("\"חלב\" לא נמצא בנתונים"));
}

TEST_F(DataPreview, UnmappedFieldsWarnOnlyWithATable)
{
    win->open_project(bound_project(2));
    win->project()->get_field("מחיר")->column = "Price";
    auto el = std::make_shared<Element>(Element { .type = "text", .source = "field", .field = "מחיר" });
    win->current_template()->elements.push_back(el);
    ASSERT_EQ(win->unmapped_warnings(*win->current_template()).size(), 1u);
    EXPECT_EQ(win->unmapped_warnings(*win->current_template())[0].element_id, el->id);
    win->project()->datasource.reset();
    win->load_data();
    EXPECT_TRUE(win->unmapped_warnings(*win->current_template()).empty());
}

TEST_F(DataPreview, PreviewTogglesAskForARefresh)
{
    win->open_project(bound_project(2));
    settle();
    win->_tokens(true);
    EXPECT_TRUE(win->show_tokens);
    EXPECT_TRUE(win->make_ctx().show_tokens);
    EXPECT_TRUE(win->_refresh_timer->pending());
    settle();
    win->_thermal(true);
    EXPECT_TRUE(win->thermal);
    EXPECT_TRUE(win->_refresh_timer->pending());
    win->_preview_mode("sample");
    EXPECT_EQ(win->current_record().get("שם"), Value("דוגמה"));
}

// The table saved again on disk is read again when the label preview's data mode starts and before a
// test print, with the note a reload shows; an unchanged file is not read again.
TEST_F(DataPreview, ASavedTableIsReadAgainWhenDataModeStartsAndBeforeATestPrint)
{
    win->open_project(bound_project(3));
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    const QString table = home.file("shop/table.csv");
    QAbstractButton* data = win->preview->seg->button("data");
    QAbstractButton* sample = win->preview->seg->button("sample");
    QTest::mouseClick(sample, Qt::LeftButton);
    ASSERT_EQ(win->preview_mode, "sample");

    // Unchanged: data mode starts without a read.
    win->statusBar()->clearMessage();
    QTest::mouseClick(data, Qt::LeftButton);
    EXPECT_EQ(win->preview_mode, "data");
    EXPECT_EQ(win->statusBar()->currentMessage(), QString());

    // A price saved in the spreadsheet, the row count grown by one.
    QTest::mouseClick(sample, Qt::LeftButton);
    write_table(table, 4);
    {
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("מוצר 5,77.5,1005\n");
    }
    QTest::mouseClick(data, Qt::LeftButton);
    EXPECT_EQ(win->preview_mode, "data");
    EXPECT_EQ(win->statusBar()->currentMessage(), QStringLiteral("נטענו 5 שורות"));
    ASSERT_EQ(win->records.size(), 5u);
    EXPECT_EQ(display(win->records[4].get("מחיר")), QStringLiteral("77.5"));

    // The table emptied on disk: data mode cannot start, the preview keeps the samples.
    QTest::mouseClick(sample, Qt::LeftButton);
    write_table(table, 0);
    QTest::mouseClick(data, Qt::LeftButton);
    EXPECT_EQ(win->preview_mode, "sample");
    EXPECT_EQ(win->preview->seg->value().value_or(QString()), "sample");
    EXPECT_TRUE(win->records.empty());
    EXPECT_EQ(win->statusBar()->currentMessage(), QStringLiteral("נטענו 0 שורות"));

    // Before a test print: the dialog opens on the rows as the file holds them now.
    write_table(table, 2);
    QStringList seen;
    prompts::ScopedDialogs dialogs([&](QDialog& dialog) {
        if (qobject_cast<PrintDialog*>(&dialog))
            seen << win->statusBar()->currentMessage() + QStringLiteral("|")
                    + QString::number(win->records.size());
        return int(QDialog::Rejected);
    });
    win->test_print();
    win->test_print();
    EXPECT_EQ(seen, (QStringList { "נטענו 2 שורות|2", "נטענו 2 שורות|2" }));
    win->statusBar()->clearMessage();
    win->test_print();
    EXPECT_EQ(seen.value(2), QStringLiteral("|2")) << "an unchanged file was read again";
}

// A barcode whose last digit is not its check digit: the problems button of the preview bar counts
// it and lists it, and the canvas marks its element; the next row's right code clears both.
TEST_F(DataPreview, WrongCheckDigitWarnsInThePreviewBarAndOnTheCanvas)
{
    const QString folder = home.file("shop");
    QDir().mkpath(folder);
    {
        QFile file(QDir(folder).filePath("codes.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("שם מוצר,קוד\nחלב,7290000000017\nלחם,7290000000015\nגבינה,96385070\n");
    }
    Project p;
    p.name = QStringLiteral("חנות");
    p.fields = { { "ברקוד", "קוד", "" } };
    p.datasource = DataSource { "codes.csv" };
    auto t = std::make_shared<Template>(); // 50 × 30 mm
    auto el = std::make_shared<Element>(Element {
        .type = "barcode", .x = 2.5, .y = 2.5, .w = 45, .h = 20, .source = "field", .field = "ברקוד" });
    t->elements.push_back(el);
    p.templates.push_back(t);
    const QString path = QDir(folder).filePath("חנות.tvlx");
    p.save(path);

    win->open_project(path);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    ASSERT_EQ(win->preview_mode, "data");
    const QString id = win->current_template()->elements[0]->id;
    struct Case {
        QString warning; // empty: none
    };
    const Case cases[] = {
        /* 0: row 2 */ {
            QStringLiteral("ספרת הביקורת של הברקוד שגויה (צריכה להיות 5) - סורקים לא יקראו אותו") },
        /* 1: row 3 */ { QString() },
        /* 2: row 4, an EAN-8 */
        { QStringLiteral("ספרת הביקורת של הברקוד שגויה (צריכה להיות 4) - סורקים לא יקראו אותו") },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (i > 0) QTest::mouseClick(win->preview->btn_next, Qt::LeftButton);
        settle();
        ASSERT_EQ(win->row_index, int(i));
        QToolButton* problems = win->preview->warn;
        if (cases[i].warning.isEmpty()) {
            EXPECT_EQ(problems->text(), QStringLiteral("אין בעיות")) << i;
            EXPECT_EQ(problems->menu(), nullptr) << i;
            EXPECT_FALSE(win->scene_->warn_ids.contains(id)) << i;
            continue;
        }
        EXPECT_EQ(problems->text(), QStringLiteral("1 בעיה")) << i;
        ASSERT_NE(problems->menu(), nullptr) << i;
        const QList<QAction*> entries = problems->menu()->actions();
        ASSERT_EQ(entries.size(), 1) << i;
        EXPECT_EQ(entries[0]->text(), cases[i].warning) << i;
        EXPECT_EQ(entries[0]->data().toString(), id) << i;
        EXPECT_TRUE(win->scene_->warn_ids.contains(id)) << i;
    }
}

// Records are made from the loaded rows when asked: after the file was saved again with other
// prices and fewer rows and the reload tool pressed, the shown record, the records and the line
// under the preview are the new ones, while a record taken before still holds its own values.
TEST_F(DataPreview, RecordsShowTheTableOfTheLastLoad)
{
    win->open_project(bound_project(3));
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    QTest::mouseClick(win->preview->btn_next, Qt::LeftButton);
    QTest::mouseClick(win->preview->btn_next, Qt::LeftButton);
    ASSERT_EQ(win->row_index, 2);
    const Record before = win->current_record();
    EXPECT_EQ(before.get("מחיר"), Value("3.5"));

    {
        QFile file(home.file("shop/table.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("שם מוצר,מחיר,קוד\nגבינה לבנה,12.90,2001\nחלב 3%,6.40,2002\n");
    }
    QTest::mouseClick(win->fields_panel->btn_reload, Qt::LeftButton);
    ASSERT_EQ(win->records.size(), 2u);
    EXPECT_EQ(win->row_index, 1);
    EXPECT_EQ(win->records[0].get("שם"), Value("גבינה לבנה"));
    EXPECT_EQ(win->current_record().get("מחיר"), Value("6.40"));
    EXPECT_EQ(win->current_record().get(ROW_KEY), Value(3));
    EXPECT_EQ(win->current_record().get("ידני"), Value("קבוע"));
    EXPECT_EQ(win->record_description(), QStringLiteral("נתונים: שורה 3 באקסל · חלב 3%"));
    EXPECT_EQ(before.get("שם"), Value("מוצר 3"));
    EXPECT_EQ(before.get("מחיר"), Value("3.5"));
    settle();
}

} // namespace
} // namespace orvanta::testing
