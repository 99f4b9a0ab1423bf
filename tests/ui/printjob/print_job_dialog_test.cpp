#include "ui/printjob/print_job_dialog.h"

#include "core/datasource/datasource.h"
#include "core/printing/job_tspl.h"
#include "core/printing/job_zpl.h"
#include "core/printing/stats.h"
#include "core/printing/printing.h"
#include "core/printjob/copies.h"
#include "core/render/render.h"
#include "platform/recording_spooler.h"
#include "tests/support/fake_driver_printer.h"
#include "tests/support/label_elements.h"
#include "tests/support/program_looks.h"
#include "tests/support/temp_environment.h"
#include "tests/ui/dialogs/fake_window.h"
#include "ui/theme/theme.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace orvanta {
namespace {

const QString PRINTER = QStringLiteral("TSC_X"); // a name that suggests TSPL

// The window a print job dialog opens over: a table of products, a status bar for its notes.
class JobWindow : public testing::FakeWindow {
public:
    explicit JobWindow(int row_count = 5)
    {
        headers_ = { QStringLiteral("שם"), QStringLiteral("מחיר"), QStringLiteral("כמות"),
            QStringLiteral("ברקוד") };
        for (int i = 0; i < row_count; ++i) {
            DataRow r;
            r.set(QStringLiteral("שם"), QStringLiteral("מוצר %1").arg(i + 2));
            r.set(QStringLiteral("מחיר"), 10.5 + i);
            r.set(QStringLiteral("כמות"), 2);
            r.set(QStringLiteral("ברקוד"), QStringLiteral("7290000000015"));
            r.set(ROW_KEY, i + 2); // the header is row 1 of the sheet
            rows_.push_back(r);
        }
        project_.datasource = DataSource { QStringLiteral("/home/shop/נתונים/מוצרים.xlsx"), QString(), 1 };
        project_.fields = { FieldDef { QStringLiteral("שם"), QStringLiteral("שם"), QString() },
            FieldDef { QStringLiteral("כמות"), QStringLiteral("כמות"), QString() } };
        t().printer = PRINTER;
        t().mode = QStringLiteral("tspl");
        t().name = QStringLiteral("מדף");
    }
    QStatusBar* status_bar() override { return &bar; }
    TemplatePtr current_template() override { return current ? current : FakeWindow::current_template(); }
    QString name_column() const override { return QStringLiteral("שם"); }

    // A label that shows the product name and the running counter.
    void counting_label()
    {
        t().elements = { testing::token_text(QStringLiteral("{{שם}} {{counter}}"), 3, 3, 44, 12) };
    }

    QStatusBar bar;
    TemplatePtr current; // the designer's template when it is not the project's first
};

std::function<PrinterList()> printers(QStringList names = { PRINTER, QStringLiteral("Office") },
    QString default_name = QStringLiteral("Office"))
{
    return [=] { return PrinterList { names, default_name }; };
}

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// A cell of the table as its view reads it.
QModelIndex at(const PrintJobDialog& d, int row, int column)
{
    return d.table->model()->index(row, column);
}

QString cell(const PrintJobDialog& d, int row, int column)
{
    const QModelIndex index = at(d, row, column);
    return index.isValid() ? index.data().toString() : QStringLiteral("(none)");
}

bool ticked(const PrintJobDialog& d, int row)
{
    return at(d, row, COL_CHECK).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// A copies cell's text as its editor leaves it when editing ends.
void set_copies_cell(PrintJobDialog& d, int row, const QString& text)
{
    d.table->model()->setData(at(d, row, COL_COPIES), text, Qt::EditRole);
}

int row_count(const PrintJobDialog& d)
{
    return d.table->model()->rowCount();
}

QString header_text(const PrintJobDialog& d, int column)
{
    return d.table->model()->headerData(column, Qt::Horizontal).toString();
}

// Clicks the tick box of a row where the style draws it.
void click_tick(PrintJobDialog& d, int row)
{
    const QModelIndex index = at(d, row, COL_CHECK);
    d.table->scrollTo(index);
    QStyleOptionViewItem option;
    option.initFrom(d.table->viewport());
    option.rect = d.table->visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box
        = d.table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, d.table);
    QTest::mouseClick(d.table->viewport(), Qt::LeftButton, {}, box.center());
}

// Types into a copies cell as a user does: the key opens the editor, Enter commits.
void type_copies(PrintJobDialog& d, int row, const QString& text)
{
    d.table->setCurrentIndex(at(d, row, COL_COPIES));
    d.table->setFocus();
    if (text.isEmpty()) {
        // Enter keeps the editor open on an empty text (its validator wants a number); the text
        // that leaving the cell commits is set here as the editor sets it.
        set_copies_cell(d, row, QString());
        return;
    } else {
        QTest::keyClicks(d.table, text.left(1));
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents(); // the view commits an edit ended by Enter through a queued call
}

// The job a printer receives for these labels on the template's stock.
QByteArray expected_tspl(const Template& t, const LabelBatch& labels)
{
    std::vector<PrintRow> rows = compose_rows(t, labels);
    for (PrintRow& row : rows)
        row.image = prepare(row.image, t);
    return build_tspl(t, rows);
}

QImage label_of(const Template& t, const DataRow& row, std::int64_t counter)
{
    Context ctx(row, counter);
    return render_template(t, nullptr, ctx, true);
}

struct PrintFixture : ::testing::Test {
    testing::TempHome home;
    std::shared_ptr<RecordingSpooler::Log> log = std::make_shared<RecordingSpooler::Log>();
    ScopedRawSpooler spooler { RecordingSpooler::factory(log) };
    QStringList warnings;
    prompts::ScopedWarnings answer_warnings { [this](const prompts::Warning& w) {
        warnings << w.title + u'|' + w.text;
    } };
};

TEST(PrintJobDialog, OpensOnTheWindowsTemplateTableAndFirstRow)
{
    JobWindow main(1234);
    auto other = std::make_shared<Template>();
    other->name = QStringLiteral("אחרת");
    other->columns = 2;
    const TemplatePtr shelf = main.project_.templates.front();
    main.project_.templates.insert(main.project_.templates.begin(), other);
    main.current = shelf;
    main.project_.copies_field = QStringLiteral("כמות");
    PrintJobDialog d(main, nullptr, printers());

    EXPECT_EQ(d.windowTitle(), QStringLiteral("הדפסה מהקובץ"));
    bool subtitle_found = false;
    for (const QLabel* label : d.findChildren<QLabel*>())
        subtitle_found |= label->text()
            == QChar(0x2068) + QStringLiteral("מוצרים.xlsx") + QChar(0x2069)
                + QStringLiteral(" · 1,234 שורות נתונים");
    EXPECT_TRUE(subtitle_found);
    // the window's template (second in the project) is the chosen one
    EXPECT_EQ(d.tpl->currentIndex(), 1);
    EXPECT_EQ(d.tpl->itemText(1), QStringLiteral("מדף  (") + shelf->size_label() + u')');
    EXPECT_EQ(items(d.pr), QStringList({ PRINTER, QStringLiteral("★ Office") }));
    EXPECT_EQ(d.pr->currentData().toString(), PRINTER);
    EXPECT_EQ(d.mode->currentData().toString(), QStringLiteral("tspl"));
    EXPECT_EQ(d.namecol->itemText(3), QStringLiteral("D · ברקוד"));
    EXPECT_EQ(d.namecol->currentData().toString(), QStringLiteral("שם"));
    EXPECT_EQ(d.ranges->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(d.copies_col, QStringLiteral("כמות"));

    // the copies column is no further column; the name column is not either
    ASSERT_EQ(d.table->model()->columnCount(), 6);
    QStringList header;
    for (int c = 0; c < d.table->model()->columnCount(); ++c)
        header << header_text(d, c);
    EXPECT_EQ(header, QStringList({ "", "שורה", "שם המוצר", "עותקים", "מחיר", "ברקוד" }));
    EXPECT_EQ(row_count(d), 1234);
    EXPECT_EQ(cell(d, 0, COL_ROW), QStringLiteral("2"));
    EXPECT_EQ(cell(d, 0, COL_NAME), QStringLiteral("מוצר 2"));
    EXPECT_EQ(cell(d, 0, COL_COPIES), QString());
    EXPECT_FALSE(ticked(d, 0));

    EXPECT_EQ(d.table->currentIndex().row(), 0);
    EXPECT_EQ(d.prev_info->text(), QStringLiteral("שורה 2 באקסל"));
    EXPECT_FALSE(d.prev_lbl->pixmap().isNull());
    EXPECT_EQ(d.summary->text(), QStringLiteral("נבחרו 0 מוצרים · 0 מדבקות"));
    EXPECT_EQ(d.go->text(), QStringLiteral("  הדפס"));
    EXPECT_FALSE(d.go->isEnabled());
}

TEST(PrintJobDialog, NothingToChooseFromStillOpens)
{
    JobWindow main(0);
    main.project_.templates.clear();
    main.project_.datasource.reset();
    main.headers_.clear();
    PrintJobDialog d(main, nullptr, printers({}, {}));
    EXPECT_EQ(items(d.pr), QStringList({ QStringLiteral("לא נמצאו מדפסות מותקנות") }));
    EXPECT_EQ(d.chosen_template(), nullptr);
    EXPECT_EQ(row_count(d), 0);
    EXPECT_FALSE(d.go->isEnabled());
    d._print(); // nothing ticked, no template: nothing happens
    d._preview(0);
    EXPECT_EQ(d.prev_info->text(), QString());
}

TEST(PrintJobDialog, TicksCopiesAndSummaryOnTwoColumnStock)
{
    JobWindow main;
    main.t().columns = 2;
    PrintJobDialog d(main, nullptr, printers());
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));

    click_tick(d, 0); // no copies column: one copy
    EXPECT_TRUE(ticked(d, 0));
    EXPECT_EQ(cell(d, 0, COL_COPIES), QStringLiteral("1"));
    type_copies(d, 0, QStringLiteral("2"));
    type_copies(d, 2, QStringLiteral("5")); // typing copies ticks the row
    EXPECT_TRUE(ticked(d, 2));
    type_copies(d, 4, QStringLiteral("1"));
    EXPECT_EQ(d.summary->text(), QStringLiteral("נבחרו 3 מוצרים · 8 מדבקות · 4 שורות בגליל"));
    EXPECT_EQ(d.go->text(), QStringLiteral("  הדפס 8 מדבקות"));
    EXPECT_TRUE(d.go->isEnabled());

    click_tick(d, 2); // unticking keeps the copies, leaves the selection
    EXPECT_FALSE(ticked(d, 2));
    EXPECT_EQ(cell(d, 2, COL_COPIES), QStringLiteral("5"));
    EXPECT_EQ(d.selected(), (std::vector<RowChoice> { { 0, 2 }, { 4, 1 } }));
    click_tick(d, 2);
    EXPECT_EQ(d.selected(), (std::vector<RowChoice> { { 0, 2 }, { 2, 5 }, { 4, 1 } }));

    type_copies(d, 4, QStringLiteral("0")); // 0 unticks
    EXPECT_FALSE(ticked(d, 4));
    type_copies(d, 0, QString()); // emptied unticks
    EXPECT_FALSE(ticked(d, 0));
    EXPECT_EQ(d.summary->text(), QStringLiteral("נבחרו 1 מוצרים · 5 מדבקות · 3 שורות בגליל"));
}

TEST(PrintJobDialog, DefaultCopiesComeFromTheCopiesColumn)
{
    JobWindow main(9);
    main.project_.copies_field = QStringLiteral("כמות");
    const Value values[] = { 4.7, "4.7", " 4 ", 0, -2, "", "abc", "3,5", 25000 };
    const char* expected[] = { "4", "4", "4", "1", "1", "1", "1", "1", "25000" };
    for (size_t i = 0; i < 9; ++i)
        main.rows_[i].set(QStringLiteral("כמות"), values[i]);
    PrintJobDialog d(main, nullptr, printers());
    for (int i = 0; i < 9; ++i) {
        d._set_row(i, true);
        EXPECT_EQ(cell(d, i, COL_COPIES), QString::fromUtf8(expected[i])) << i;
    }
    // kept beyond what the editor lets one type, read back the same, and summed without wrapping
    EXPECT_EQ(d._copies(8), 25000);
    EXPECT_EQ(d.summary->text(), QStringLiteral("נבחרו 0 מוצרים · 0 מדבקות")); // _set_row leaves it
    d._summary();
    EXPECT_EQ(d.summary->text(), QStringLiteral("נבחרו 9 מוצרים · 25017 מדבקות"));
}

TEST(PrintJobDialog, SearchHidesRowsAndBulkButtonsActOnShownRowsOnly)
{
    JobWindow main(4);
    const char* names[] = { "cab", "AB", "גבינה", "xab" };
    for (size_t i = 0; i < 4; ++i)
        main.rows_[i].set(QStringLiteral("שם"), QString::fromUtf8(names[i]));
    PrintJobDialog d(main, nullptr, printers());
    d._set_row(1, true, 3); // ticked, then hidden by the search
    d._summary();
    QTest::keyClicks(d.search, QStringLiteral(" ab "));
    EXPECT_FALSE(d.table->isRowHidden(0));
    EXPECT_TRUE(d.table->isRowHidden(1));
    EXPECT_TRUE(d.table->isRowHidden(2));
    EXPECT_FALSE(d.table->isRowHidden(3));
    // the shown rows stand one under the other, where the view paints and clicks them
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.table->rowViewportPosition(3), d.table->rowViewportPosition(0) + d.table->rowHeight(0));
    EXPECT_EQ(d.table->indexAt(QPoint(5, d.table->rowViewportPosition(0) + d.table->rowHeight(0) + 3)).row(), 3);

    QPushButton* mark = nullptr;
    QPushButton* clear = nullptr;
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("סמן את כל המוצגים")) mark = b;
        if (b->text() == QStringLiteral("נקה סימון")) clear = b;
    }
    ASSERT_TRUE(mark && clear);
    set_copies_cell(d, 3, QStringLiteral("7"));
    QTest::mouseClick(mark, Qt::LeftButton);
    EXPECT_EQ(d.selected(), (std::vector<RowChoice> { { 0, 1 }, { 1, 3 }, { 3, 7 } }));
    EXPECT_EQ(d.summary->text(), QStringLiteral("נבחרו 3 מוצרים · 11 מדבקות"));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(d.selected(), (std::vector<RowChoice> { { 1, 3 } })); // hidden: kept
    EXPECT_EQ(cell(d, 3, COL_COPIES), QString());
    d.search->setText(QStringLiteral("  "));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(d.table->isRowHidden(i)) << i;
}

TEST(PrintJobDialog, RangesTickSourceRowsAndCountNumbersWithoutRows)
{
    JobWindow main(49); // sheet rows 2 to 50
    main.rows_.erase(main.rows_.begin() + 10); // sheet row 12 was empty
    PrintJobDialog d(main, nullptr, printers());
    QStringList infos;
    prompts::ScopedInformation answer([&](const prompts::Warning& w) { infos << w.title + u'|' + w.text; });

    d.search->setText(QStringLiteral("מוצר 9")); // hides row 3 among others
    d._set_row(0, true, 4);
    QTest::keyClicks(d.ranges, QStringLiteral("2 - 4, 20"));
    QTest::keyClick(d.ranges, Qt::Key_Return);
    EXPECT_EQ(d.selected(), (std::vector<RowChoice> { { 0, 4 }, { 1, 1 }, { 2, 1 }, { 17, 1 } }));
    EXPECT_TRUE(d.table->isRowHidden(2));
    EXPECT_EQ(main.bar.currentMessage(), QString());

    struct Case {
        const char* text;
        const char* note;
    } cases[] = {
        /*0*/ { "1-60", "12 מספרי שורות לא נמצאו (ריקות או מחוץ לטווח)" },
        /*1*/ { "0, 5", "1 מספרי שורות לא נמצאו (ריקות או מחוץ לטווח)" },
        /*2*/ { "1-99999999999", "99999999951 מספרי שורות לא נמצאו (ריקות או מחוץ לטווח)" },
    };
    for (const auto& c : cases) {
        main.bar.clearMessage();
        d.ranges->setText(QString::fromUtf8(c.text));
        d._apply_ranges();
        EXPECT_EQ(main.bar.currentMessage(), QString::fromUtf8(c.note)) << c.text;
    }
    EXPECT_EQ(d.selected().size(), 48u);
    EXPECT_EQ(d._copies(0), 4); // ticked before: kept its copies
    EXPECT_TRUE(infos.isEmpty());

    // a bad item: one box naming the first one, and no row changes
    d._mark_visible(false);
    d.search->clear();
    d._mark_visible(false);
    d.ranges->setText(QStringLiteral("2-5, x, 3;4"));
    QPushButton* apply = nullptr;
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("סמן")) apply = b;
    ASSERT_TRUE(apply);
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(infos, QStringList({ QStringLiteral("טווח שורות|לא הבנתי את \"x\". כתוב למשל: 2-15, 20") }));
    EXPECT_TRUE(d.selected().empty());
}

TEST(PrintJobDialog, ChangingTheNameColumnKeepsTicksAndStoresTheChoice)
{
    JobWindow main;
    PrintJobDialog d(main, nullptr, printers());
    d._set_row(1, true, 5);
    set_copies_cell(d, 3, QStringLiteral("3"));
    d._set_row(3, false);
    d._set_row(4, true, 0);
    set_copies_cell(d, 4, QStringLiteral("0"));
    d.namecol->setCurrentIndex(1); // מחיר
    EXPECT_EQ(main.project_.name_column, QStringLiteral("מחיר"));
    EXPECT_TRUE(main.calls.contains(QStringLiteral("mark_dirty")));
    EXPECT_EQ(cell(d, 1, COL_NAME), QStringLiteral("11.5"));
    EXPECT_EQ(header_text(d, FIRST_OTHER), QStringLiteral("שם"));
    EXPECT_TRUE(ticked(d, 1));
    EXPECT_EQ(cell(d, 1, COL_COPIES), QStringLiteral("5"));
    EXPECT_FALSE(ticked(d, 3));
    EXPECT_EQ(cell(d, 3, COL_COPIES), QStringLiteral("3"));
    EXPECT_EQ(cell(d, 4, COL_COPIES), QString()); // "0" comes back empty
    EXPECT_EQ(row_count(d), 5);
    // no row is current after the rebuild; the preview keeps the row it showed
    EXPECT_FALSE(d.table->currentIndex().isValid());
    EXPECT_TRUE(d.table->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(d.prev_info->text(), QStringLiteral("שורה 2 באקסל"));
}

// A shop's long table: its last row is reached by scrolling, ticked by a click on its box and
// found by the search like the first.
TEST(PrintJobDialog, LongTableWorksToItsLastRow)
{
    JobWindow main(20000);
    PrintJobDialog d(main, nullptr, printers());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_EQ(row_count(d), 20000);
    click_tick(d, 19999);
    EXPECT_TRUE(ticked(d, 19999));
    EXPECT_EQ(cell(d, 19999, COL_ROW), QStringLiteral("20001"));
    EXPECT_EQ(cell(d, 19999, COL_COPIES), QStringLiteral("1"));
    EXPECT_EQ(d.summary->text(), QStringLiteral("נבחרו 1 מוצרים · 1 מדבקות"));
    d.search->setText(QStringLiteral("מוצר 200"));
    QTest::keyClick(d.search, Qt::Key_0); // "מוצר 2000"
    EXPECT_FALSE(d.table->isRowHidden(19998)); // "מוצר 20000"
    EXPECT_FALSE(d.table->isRowHidden(19999)); // "מוצר 20001"
    EXPECT_FALSE(d.table->isRowHidden(1998)); // "מוצר 2000"
    EXPECT_TRUE(d.table->isRowHidden(1999));
    EXPECT_TRUE(d.table->isRowHidden(0));
    EXPECT_EQ(d.selected(), (std::vector<RowChoice> { { 19999, 1 } }));
}

// The search hides rows by the names of the name column in use: after a change of that column it
// reads the new names, and a hidden ticked row keeps its tick and copies across the change.
TEST(PrintJobDialog, SearchFollowsTheNewNameColumn)
{
    JobWindow main; // names "מוצר 2" to "מוצר 6", prices 10.5 to 14.5
    PrintJobDialog d(main, nullptr, printers());
    d._set_row(2, true, 5);
    QTest::keyClicks(d.search, QStringLiteral("12"));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(d.table->isRowHidden(i)) << i;
    d.namecol->setCurrentIndex(1); // מחיר
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.table->isRowHidden(i), i != 2) << i; // only 12.5 holds "12"
    EXPECT_TRUE(ticked(d, 2));
    EXPECT_EQ(cell(d, 2, COL_COPIES), QStringLiteral("5"));
    QTest::keyClick(d.search, Qt::Key_Backspace);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(d.table->isRowHidden(i)) << i; // every price holds "1"
}

TEST(PrintJobDialog, ChoosingATemplateSelectsItsPrinterAndRoute)
{
    JobWindow main;
    auto zebra = std::make_shared<Template>();
    zebra->printer = PRINTER;
    zebra->mode = QStringLiteral("zpl");
    zebra->columns = 3;
    main.project_.templates.push_back(zebra);
    main.t().printer.clear();
    main.t().mode = QStringLiteral("auto");
    PrintJobDialog d(
        main, nullptr, printers({ QStringLiteral("Office"), PRINTER }, QStringLiteral("Office")));
    // no printer of its own: the first installed printer, not the default, with its suggestion
    EXPECT_EQ(d.pr->currentData().toString(), QStringLiteral("Office"));
    EXPECT_EQ(d.mode->currentData().toString(), QStringLiteral("driver"));
    d.tpl->setCurrentIndex(1);
    EXPECT_EQ(d.pr->currentData().toString(), PRINTER);
    EXPECT_EQ(d.mode->currentData().toString(), QStringLiteral("zpl"));
    EXPECT_EQ(items(d.mode),
        QStringList({ QStringLiteral("Driver (Windows)"), QStringLiteral("RAW · TSPL  (מומלץ)"),
            QStringLiteral("RAW · ZPL") }));
    d._set_row(0, true, 7);
    d._summary();
    EXPECT_EQ(d.summary->text(), QStringLiteral("נבחרו 1 מוצרים · 7 מדבקות · 3 שורות בגליל"));
    d.pr->setCurrentIndex(0);
    EXPECT_EQ(d.mode->currentData().toString(), QStringLiteral("driver"));
}

TEST(PrintJobDialog, PreviewListsWarningsOnceExceptNearEdge)
{
    JobWindow main;
    auto inside = std::make_shared<Element>();
    inside->type = QStringLiteral("text");
    inside->text = QStringLiteral("x");
    inside->x = 0.5; // near the edge only
    auto outside = std::make_shared<Element>(*inside);
    outside->x = 45;
    outside->w = 20;
    auto outside2 = std::make_shared<Element>(*outside);
    main.t().elements = { inside, outside, outside2 };
    PrintJobDialog d(main, nullptr, printers());
    d._preview(2);
    EXPECT_EQ(d.prev_info->text(), QStringLiteral("שורה 4 באקסל\n⚠ האלמנט חורג מגבולות המדבקה"));
    EXPECT_TRUE(d.prev_info->styleSheet().contains(QString::fromLatin1(theme::WARN)));
    main.t().elements = { inside };
    d._preview(1);
    EXPECT_EQ(d.prev_info->text(), QStringLiteral("שורה 3 באקסל"));
    EXPECT_TRUE(d.prev_info->styleSheet().contains(QString::fromLatin1(theme::FAINT)));
    d._preview(-1);
    d._preview(5);
    EXPECT_EQ(d.prev_info->text(), QStringLiteral("שורה 3 באקסל"));
}

QRect global_rect(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

TEST(PrintJobDialog, RightToLeftLayoutPutsTheTableRightAndPrintButtonLeft)
{
    testing::ProgramLooks look;
    JobWindow main(30);
    main.t().columns = 2;
    PrintJobDialog d(main, nullptr, printers());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d._set_row(0, true, 2);
    d._set_row(1, true, 1);
    d._set_row(2, true, 5);
    d._summary();
    QApplication::processEvents();

    const QRect table = global_rect(d.table);
    const QRect preview = global_rect(d.prev_lbl);
    EXPECT_GT(table.left(), preview.right()); // the first pane stands at the right
    EXPECT_GE(global_rect(d.prev_lbl->parentWidget()).width(), 330);
    const QRect summary = global_rect(d.summary);
    const QRect go = global_rect(d.go);
    EXPECT_GT(summary.left(), go.right()); // summary at the right, print at the left end
    EXPECT_LT(go.left(), 40);
    EXPECT_LT(d.width() - summary.right(), 40);
    // the summary fits its line: nothing of it is cut off
    EXPECT_GE(d.summary->width(), d.summary->fontMetrics().horizontalAdvance(d.summary->text()));
    EXPECT_GE(d.go->width(), d.go->fontMetrics().horizontalAdvance(d.go->text()));
    // the name column's title stands right of its choice, in the first grid column
    EXPECT_GT(global_rect(d.tpl).left(), global_rect(d.mode).right());
    EXPECT_EQ(d.ranges->layoutDirection(), Qt::LeftToRight);
    // the tick column is the rightmost column of the table
    const int tick_x = d.table->columnViewportPosition(COL_CHECK);
    EXPECT_GT(tick_x, d.table->columnViewportPosition(COL_NAME));
    // the table stands whole in its pane, its right frame line drawn as darkly as its left one
    EXPECT_LE(d.table->geometry().right(), d.table->parentWidget()->width() - 1);
    const QImage shown = d.grab().toImage();
    const int middle = table.center().y();
    EXPECT_EQ(shown.pixel(table.right(), middle), shown.pixel(table.left(), middle));
    EXPECT_LT(qGray(shown.pixel(table.right(), middle)), qGray(shown.pixel(table.right() + 2, middle)));

    const QString out = testing::screenshot_dir();
    if (!out.isEmpty()) {
        d.search->setText(QStringLiteral("מוצר"));
        d.table->setCurrentIndex(at(d, 1, COL_NAME));
        QApplication::processEvents();
        d.grab().save(out + "/print_job_dialog.png");
        // a copies cell being typed into: its editor stands centred in the cell
        d.table->setCurrentIndex(at(d, 2, COL_COPIES));
        d.table->setFocus();
        QTest::keyClick(d.table, Qt::Key_7);
        QApplication::processEvents();
        d.grab().save(out + "/print_job_dialog_editing.png");
    }
}

using PrintJobPrinting = PrintFixture;

TEST_F(PrintJobPrinting, BatchCarriesOneLabelPerRowWithRunningCounter)
{
    JobWindow main;
    main.counting_label();
    main.t().columns = 2;
    main.t().counter_start = 100;
    main.t().counter_step = 10;
    PrintJobDialog d(main, nullptr, printers());
    d.search->setText(QStringLiteral("מוצר 6")); // the third ticked row is hidden, and printed
    d._set_row(0, true, 2);
    d._set_row(2, true, 1);
    d._set_row(4, true, 5);
    d._summary();
    QTest::mouseClick(d.go, Qt::LeftButton);

    const LabelBatch expected = { { label_of(main.t(), main.rows_[0], 100), 2 },
        { label_of(main.t(), main.rows_[2], 110), 1 }, { label_of(main.t(), main.rows_[4], 120), 5 } };
    EXPECT_TRUE(log->written == expected_tspl(main.t(), expected));
    EXPECT_EQ(main.bar.currentMessage(), QStringLiteral("✓ נשלחו 8 מדבקות ל-TSC_X · RAW · TSPL"));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // the dialog stays as it was for the next batch
    EXPECT_EQ(d.selected().size(), 3u);
    EXPECT_TRUE(d.isEnabled());
}

TEST_F(PrintJobPrinting, LargePrintAsksAboveThreeHundredLabels)
{
    JobWindow main;
    PrintJobDialog d(main, nullptr, printers());
    QStringList questions;
    bool yes = false;
    prompts::ScopedQuestions answer([&](const prompts::Question& q) {
        questions << q.title + u'|' + q.text;
        return yes;
    });
    d._set_row(0, true, 300);
    d._print();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(log->written.isEmpty());

    log->written.clear();
    main.bar.clearMessage();
    d._set_row(1, true, 1);
    d._print();
    EXPECT_EQ(questions, QStringList({ QStringLiteral("הדפסה גדולה|להדפיס 301 מדבקות?") }));
    EXPECT_TRUE(log->written.isEmpty());
    EXPECT_EQ(main.bar.currentMessage(), QString());
    yes = true;
    d._print();
    EXPECT_FALSE(log->written.isEmpty());
}

TEST_F(PrintJobPrinting, MissingValuesReportedOnceBeforePrinting)
{
    JobWindow main(13);
    main.t().elements = { testing::bound_element(QStringLiteral("text"), QStringLiteral("שם")) };
    for (DataRow& r : main.rows_)
        r.set(QStringLiteral("שם"), QStringLiteral(" "));
    PrintJobDialog d(main, nullptr, printers());
    QList<prompts::Confirm> asked;
    bool print_anyway = false;
    prompts::ScopedConfirms answer([&](const prompts::Confirm& c) {
        asked << c;
        return print_anyway;
    });
    d._mark_visible(true);
    d._print();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("ערכים חסרים"));
    EXPECT_EQ(asked[0].text,
        QStringLiteral(
            "ב-13 מתוך 13 השורות שנבחרו יש ערכים ריקים או לא תקינים.\nהמדבקות שלהן יודפסו בלי הערכים האלה."));
    const QStringList lines = asked[0].details.split(u'\n');
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("שורה 2: \"שם\" ריק"));
    EXPECT_EQ(lines[12], QStringLiteral("…ועוד 1 שורות"));
    EXPECT_EQ(asked[0].accept_text, QStringLiteral("הדפס בכל זאת"));
    EXPECT_EQ(asked[0].reject_text, QStringLiteral("ביטול"));
    EXPECT_TRUE(log->written.isEmpty());
    EXPECT_EQ(main.bar.currentMessage(), QString());

    print_anyway = true;
    d._print();
    EXPECT_FALSE(log->written.isEmpty());
    EXPECT_EQ(main.bar.currentMessage(),
        QStringLiteral("✓ נשלחו 13 מדבקות ל-TSC_X · RAW · TSPL · 13 שורות עם ערכים חסרים"));
}

TEST_F(PrintJobPrinting, PrinterFailureShownWithTheNormalCursorBack)
{
    JobWindow main;
    log->failing_steps << QStringLiteral("open");
    PrintJobDialog d(main, nullptr, printers());
    d._set_row(0, true, 2);
    d._summary();
    d._print();
    EXPECT_EQ(warnings, QStringList({ QStringLiteral("ההדפסה נכשלה|open failed") }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(main.bar.currentMessage(), QString());
    EXPECT_EQ(d.selected().size(), 1u);
}

TEST_F(PrintJobPrinting, FortyRowsPrintAtOnceWithoutProgressWindow)
{
    JobWindow main(40);
    PrintJobDialog d(main, nullptr, printers());
    prompts::ScopedQuestions answer([](const prompts::Question&) { return true; });
    for (int i = 0; i < 40; ++i)
        d._set_row(i, true, 10);
    d._print(); // 400 labels: asked, but made without a progress window
    EXPECT_FALSE(d.batch_running());
    EXPECT_TRUE(d.findChildren<QProgressDialog*>().isEmpty());
    EXPECT_EQ(main.bar.currentMessage(), QStringLiteral("✓ נשלחו 400 מדבקות ל-TSC_X · RAW · TSPL"));
}

// Holds a long batch's worker after its first finished label until the test lets it go (or the
// batch is cancelled), so that what the window does meanwhile is seen while the batch runs.
struct WorkerGate {
    std::atomic<bool> reached { false };
    std::atomic<bool> open { false };

    std::function<void(const std::atomic<bool>&)> hook()
    {
        return [this](const std::atomic<bool>& cancelling) {
            reached.store(true);
            while (!open.load() && !cancelling.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
};

TEST_F(PrintJobPrinting, LongBatchRunsBehindProgressWindowWithoutNestedLoop)
{
    JobWindow main(41);
    main.counting_label();
    PrintJobDialog d(main, nullptr, printers());
    WorkerGate gate;
    d.batch_hook = gate.hook();
    d.show();
    d._mark_visible(true);
    d._summary();

    // Work queued before the press (as a phone job's arrival would be) must not run inside it.
    bool press_returned = false;
    bool ran_inside_press = false;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        ran_inside_press = !press_returned;
    });
    QTest::mouseClick(d.go, Qt::LeftButton);
    press_returned = true;
    EXPECT_TRUE(d.batch_running());
    auto* prog = d.findChild<QProgressDialog*>();
    ASSERT_NE(prog, nullptr);
    EXPECT_TRUE(prog->isVisible());
    EXPECT_EQ(prog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(prog->labelText(), QStringLiteral("מכין מדבקות…"));
    EXPECT_EQ(prog->maximum(), 41);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached.load(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return prog->findChild<QProgressBar*>()->value() > 0; })); // the worker's progress shows
    EXPECT_TRUE(d.batch_running());
    gate.open.store(true);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.batch_running(); }, 5000));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(ran_inside_press);
    LabelBatch expected;
    for (int i = 0; i < 41; ++i)
        expected.push_back({ label_of(main.t(), main.rows_[size_t(i)], 1 + i), 1 });
    EXPECT_TRUE(log->written == expected_tspl(main.t(), expected));
    EXPECT_EQ(main.bar.currentMessage(), QStringLiteral("✓ נשלחו 41 מדבקות ל-TSC_X · RAW · TSPL"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.findChildren<QProgressDialog*>().isEmpty(); }));
}

TEST_F(PrintJobPrinting, CancelledLongBatchSendsNothing)
{
    JobWindow main(60);
    PrintJobDialog d(main, nullptr, printers());
    WorkerGate gate;
    d.batch_hook = gate.hook();
    d.show();
    d._mark_visible(true);
    d._print();
    QPointer<QProgressDialog> prog = d.findChild<QProgressDialog*>();
    ASSERT_TRUE(prog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached.load(); })); // one row rendered, the others waiting
    ASSERT_TRUE(d.batch_running());
    QPushButton* cancel = prog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.batch_running(); }));
    EXPECT_TRUE(log->written.isEmpty());
    EXPECT_TRUE(log->steps.isEmpty());
    EXPECT_EQ(main.bar.currentMessage(), QString());
    EXPECT_EQ(d.selected().size(), 60u);
    EXPECT_EQ(stats::get()["total"], 0); // nothing counted
    // and the next press starts a new batch
    d.batch_hook = {};
    d._print();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.batch_running(); }, 5000));
    EXPECT_FALSE(log->written.isEmpty());
    EXPECT_EQ(stats::get()["total"], 60);
}

// One print, one job: whatever the number of painter threads, a short batch (made at once) and a
// long one (made by the worker) send the bytes that the same labels rendered one by one give.
TEST_F(PrintJobPrinting, EveryCoreGivesTheJobOfLabelsRenderedOneByOne)
{
    struct Case {
        int rows;
        int threads;
        const char* route;
    } cases[] = {
        /*0*/ { 5, 4, "tspl" },
        /*1*/ { 45, 4, "tspl" },
        /*2*/ { 45, 1, "tspl" },
        /*3*/ { 43, 3, "zpl" },
    };
    for (const Case& c : cases) {
        JobWindow main(c.rows);
        main.counting_label();
        main.t().columns = 2;
        main.t().counter_start = 100;
        main.t().counter_step = 10;
        main.t().mode = QString::fromLatin1(c.route);
        PrintJobDialog d(main, nullptr, printers());
        d.render_threads = c.threads;
        LabelBatch expected;
        for (int i = 0; i < c.rows; ++i) {
            const int copies = 1 + i % 3;
            d._set_row(i, true, copies);
            expected.push_back({ label_of(main.t(), main.rows_[size_t(i)], 100 + 10 * i), copies });
        }
        log->written.clear();
        d._print();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d.batch_running(); }, 5000));
        std::vector<PrintRow> rows = compose_rows(main.t(), expected);
        for (PrintRow& row : rows)
            row.image = prepare(row.image, main.t());
        const QByteArray job = c.route == QLatin1String("tspl") ? build_tspl(main.t(), rows) : build_zpl(main.t(), rows);
        EXPECT_TRUE(log->written == job) << c.rows << " rows on " << c.threads << " threads, " << c.route;
        EXPECT_TRUE(warnings.isEmpty());
    }
}

// The printer's own driver is painted from the interface thread only: a long batch on the driver
// path is rendered by the worker and printed once its labels are back.
TEST_F(PrintJobPrinting, LongBatchOnTheDriverPathPrintsFromTheInterfaceThread)
{
    auto driver = std::make_shared<testing::FakeDriverLog>();
    std::atomic<QThread*> printed_from { nullptr };
    const DriverPrinterFactory fake = testing::FakeDriverPrinter::factory(driver);
    const DriverPrinterFactory before = replace_driver_printer_factory([&] {
        printed_from.store(QThread::currentThread());
        return fake();
    });
    JobWindow main(42);
    main.t().printer = QStringLiteral("Office Laser");
    main.t().mode = QStringLiteral("driver");
    PrintJobDialog d(main, nullptr, printers({ PRINTER, QStringLiteral("Office Laser") }));
    d.show();
    d._mark_visible(true);
    d._print();
    EXPECT_TRUE(d.batch_running());
    const bool finished = QTest::qWaitFor([&] { return !d.batch_running(); }, 5000);
    replace_driver_printer_factory(before);
    ASSERT_TRUE(finished);
    EXPECT_EQ(printed_from.load(), QApplication::instance()->thread());
    EXPECT_EQ(driver->selected, QStringLiteral("Office Laser"));
    EXPECT_EQ(driver->new_page_calls, 41); // one page a label
    EXPECT_TRUE(log->steps.isEmpty());
    EXPECT_EQ(main.bar.currentMessage(), QStringLiteral("✓ נשלחו 42 מדבקות ל-Office Laser · Driver (Windows)"));
    EXPECT_TRUE(warnings.isEmpty());
}

// The window keeps turning while a long batch is made and sent: a 10 ms timer of the interface
// thread fires while the worker is held in the middle of the batch, and the worker waits for it.
TEST_F(PrintJobPrinting, WindowKeepsTurningDuringALongPrint)
{
    JobWindow main(50);
    main.counting_label();
    PrintJobDialog d(main, nullptr, printers());
    std::atomic<int> ticks { 0 };
    std::atomic<int> ticks_seen_by_worker { -1 };
    d.batch_hook = [&](const std::atomic<bool>& cancelling) {
        if (ticks_seen_by_worker.load() >= 0) return;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ticks.load() < 3 && !cancelling.load() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ticks_seen_by_worker.store(ticks.load());
    };
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    d.show();
    d._mark_visible(true);
    QTest::mouseClick(d.go, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.batch_running(); }, 8000));
    EXPECT_GE(ticks_seen_by_worker.load(), 3);
    EXPECT_FALSE(log->written.isEmpty());
    EXPECT_EQ(main.bar.currentMessage(), QStringLiteral("✓ נשלחו 50 מדבקות ל-TSC_X · RAW · TSPL"));
}

// A spooler that holds the job in the middle of its bytes until the test lets it go.
class HeldSpooler final : public RawSpooler {
public:
    HeldSpooler(std::unique_ptr<RawSpooler> inner, std::atomic<bool>& reached, std::atomic<bool>& open)
        : inner_(std::move(inner))
        , reached_(reached)
        , open_(open)
    {
    }
    void open(const QString& printer_name) override { inner_->open(printer_name); }
    void start_document(const QString& job_name) override { inner_->start_document(job_name); }
    void start_page() override { inner_->start_page(); }
    void write(QByteArrayView payload) override
    {
        reached_.store(true);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5); // a failed test
        while (!open_.load() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        inner_->write(payload);
    }
    void end_page() override { inner_->end_page(); }
    void end_document() override { inner_->end_document(); }
    void cancel_document() override { inner_->cancel_document(); }
    void close() override { inner_->close(); }

private:
    std::unique_ptr<RawSpooler> inner_;
    std::atomic<bool>& reached_;
    std::atomic<bool>& open_;
};

// Closing the dialog (its close button, or the window deleting it) while a long batch renders
// cancels it: nothing is sent or counted, no window is left behind. Closed while the job is on its
// way to the printer, the job goes out whole and is reported.
TEST_F(PrintJobPrinting, ClosingTheDialogMidPrintIsSafe)
{
    enum class Close { button, delete_dialog };
    for (const Close how : { Close::button, Close::delete_dialog }) {
        JobWindow main(60);
        auto d = std::make_unique<PrintJobDialog>(main, nullptr, printers());
        WorkerGate gate;
        d->batch_hook = gate.hook();
        d->show();
        d->_mark_visible(true);
        d->_print();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached.load(); }));
        if (how == Close::button) {
            d->reject(); // as the close button and the window's close do
            EXPECT_FALSE(d->batch_running());
            EXPECT_FALSE(d->isVisible());
            ASSERT_TRUE(QTest::qWaitFor([&] { return d->findChildren<QProgressDialog*>().isEmpty(); }));
        }
        d.reset();
        QApplication::processEvents(); // a look at the job queued before the close finds nothing
        EXPECT_TRUE(log->steps.isEmpty()) << int(how);
        EXPECT_EQ(main.bar.currentMessage(), QString());
        EXPECT_EQ(stats::get()["total"], 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    std::atomic<bool> writing { false };
    std::atomic<bool> go_on { false };
    const RawSpoolerFactory recording = RecordingSpooler::factory(log);
    ScopedRawSpooler held([&] { return std::make_unique<HeldSpooler>(recording(), writing, go_on); });
    JobWindow main(45);
    PrintJobDialog d(main, nullptr, printers());
    d.show();
    d._mark_visible(true);
    d._print();
    ASSERT_TRUE(QTest::qWaitFor([&] { return writing.load(); }, 5000));
    // on its way to the printer: the progress window has gone, the wait cursor shows
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::overrideCursor() != nullptr; }));
    EXPECT_TRUE(d.findChildren<QProgressDialog*>().isEmpty() || !d.findChild<QProgressDialog*>()->isVisible());
    go_on.store(true);
    d.reject();
    EXPECT_FALSE(d.batch_running());
    EXPECT_TRUE(log->steps.contains(QStringLiteral("end_document")));
    EXPECT_EQ(main.bar.currentMessage(), QStringLiteral("✓ נשלחו 45 מדבקות ל-TSC_X · RAW · TSPL"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace orvanta
