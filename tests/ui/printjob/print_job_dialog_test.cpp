// The dialog itself: its rows, ticks, copies, search, ranges, choices and layout.
#include "tests/ui/dialogs/typing.h"
#include "tests/ui/printjob/print_job_test_support.h"

namespace orvanta {
namespace {

using namespace print_job_test;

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

TEST(PrintJobDialog, EnterInTheRowListMarksOnceAndInTheSearchBoxOnlySearches)
{
    JobWindow main(8); // sheet rows 2 to 9
    PrintJobDialog d(main, nullptr, printers());
    QStringList infos;
    prompts::ScopedInformation answer([&](const prompts::Warning& w) { infos << w.title + u'|' + w.text; });
    prompts::ScopedDialogs no_dialog([](QDialog& dialog) {
        ADD_FAILURE() << "a dialog opened: " << dialog.windowTitle().toStdString();
        return int(QDialog::Rejected);
    });
    const auto ticked = [&d] {
        std::vector<int> rows;
        for (const RowChoice& choice : d.selected())
            rows.push_back(choice.first);
        return rows;
    };
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));

    d.ranges->setFocus();
    QTest::keyClicks(d.ranges, QStringLiteral("2-4"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(ticked(), (std::vector<int> { 0, 1, 2 }));
    click_tick(d, 1); // the user takes sheet row 3 out again
    ASSERT_EQ(ticked(), (std::vector<int> { 0, 2 }));

    // Enter in the search box searches; the row list is not applied again, nothing prints.
    d.search->setFocus();
    QTest::keyClicks(d.search, QStringLiteral("5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(ticked(), (std::vector<int> { 0, 2 })) << "a row came back ticked";
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.table->isRowHidden(3)); // "מוצר 5"
    EXPECT_TRUE(d.table->isRowHidden(0));
    EXPECT_TRUE(infos.isEmpty());

    // A row list that cannot be read: its message once.
    d.ranges->setFocus();
    d.ranges->selectAll();
    QTest::keyClicks(d.ranges, QStringLiteral("2-x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(infos.size(), 1) << infos.join(u'\n').toStdString();
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
}

using PrintJobKeys = PrintFixture;

// A shop owner opens the dialog to find a product and types its name at once; a stray Enter there,
// with a batch ready to print, neither prints nor closes, and Escape closes.
TEST_F(PrintJobKeys, TheSearchTakesTheKeysOnOpeningAndEnterThereDoesNotPrint)
{
    JobWindow main(12); // "מוצר 2" to "מוצר 13"
    PrintJobDialog d(main, nullptr, printers());
    d._set_row(0, true, 2);
    d._summary();
    ASSERT_TRUE(d.go->isEnabled());
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, d.search) << "the keyboard is in "
                               << (focus ? focus->metaObject()->className() : "nothing");

    testing::type_text(focus, QStringLiteral("מוצר 1"));
    EXPECT_EQ(d.search->text(), QStringLiteral("מוצר 1"));
    std::vector<int> shown;
    for (int i = 0; i < row_count(d); ++i)
        if (!d.table->isRowHidden(i)) shown.push_back(i);
    EXPECT_EQ(shown, (std::vector<int> { 8, 9, 10, 11 })); // "מוצר 10" to "מוצר 13"

    for (const Qt::Key enter : { Qt::Key_Return, Qt::Key_Enter }) {
        QTest::keyClick(QApplication::focusWidget(), enter);
        QApplication::processEvents();
        EXPECT_FALSE(d.batch_running()) << "Enter started a batch";
        ASSERT_TRUE(wait_for_print(d));
        EXPECT_TRUE(log->steps.isEmpty()) << log->steps.join(u' ').toStdString();
        EXPECT_TRUE(d.isVisible()) << "Enter closed the dialog";
        EXPECT_EQ(QApplication::focusWidget(), d.search);
    }
    EXPECT_EQ(d.search->text(), QStringLiteral("מוצר 1"));
    EXPECT_EQ(d.selected(), (std::vector<RowChoice> { { 0, 2 } }));
    // Tab goes on from the search as it always did: the row numbers after it, the name column before.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d.ranges);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), d.namecol);

    // The same batch does print from its button: the spooler above records what a print sends.
    QTest::mouseClick(d.go, Qt::LeftButton);
    ASSERT_TRUE(wait_for_print(d));
    EXPECT_FALSE(log->written.isEmpty());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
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
        QStringList({ QStringLiteral("Driver (CUPS)"), QStringLiteral("RAW · TSPL  (מומלץ)"),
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

} // namespace
} // namespace orvanta
