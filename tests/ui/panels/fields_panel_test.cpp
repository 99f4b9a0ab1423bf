/*
 * Drives a shown FieldsPanel with mouse clicks and compares its data file line, its rows, its
 * layout and the signals it sends with expected values. Tests fill the panel through load with a
 * project from shop_project, then read its widgets directly or count its signals with Spies. The
 * fixture makes the panel after the base class has set the right-to-left direction and the style
 * sheet, and destroys it before they are taken away. Field names, columns and samples in
 * shop_project are repeated as literals in the tests, so a change there has to be followed in both
 * places.
 */
#include "ui/panels/fields_panel.h"

#include "core/model/model.h"
#include "tests/ui/panels/panel_test_support.h"
#include "ui/panels/field_list.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <memory>

namespace orvanta {
namespace {

using testing::MenuAnswer;

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Each field is a name, a column and a sample text. Field 2 has no sample, field 3 has neither
// column nor sample and so counts as manual, and field 4 repeats the name and column of field 1
// with another sample. Pass std::nullopt for a project with no data file.
Project shop_project(std::optional<DataSource> ds)
{
    Project project;
    project.fields = { { u8("מחיר"), u8("Price"), u8("9.90") }, { u8("שם"), u8("Name"), u8("חלב") },
        { u8("ימים"), u8("Days"), u8("") }, { u8("הערה"), u8(""), u8("") },
        { u8("שם"), u8("Name"), u8("כפול") } };
    // Makes row 2 the one row for which RowsCarryWhatTheCardsShow expects the copies mark.
    project.copies_field = u8("ימים");
    auto t = std::make_shared<Template>();
    t->elements.push_back(
        std::make_shared<Element>(Element { .type = "text", .source = "field", .field = u8("מחיר") }));
    // This element names its field inside a date token, in capitals and with spaces around it,
    // where the first element names one through .field.
    t->elements.push_back(std::make_shared<Element>(
        Element { .type = "text", .source = "mixed", .text = u8("{{ TODAY+ימים }}") }));
    project.templates.push_back(t);
    project.datasource = std::move(ds);
    return project;
}

// The shown text without the marks that isolate a part of it (they take no room and show nothing).
QString without_isolates(QString text)
{
    // The parameter is a copy, so removing in place leaves the widget's own text as it was. U+2068
    // opens an isolate and U+2069 closes it.
    return text.remove(QChar(0x2068)).remove(QChar(0x2069));
}

// A spy counts only from its construction on, so where a test creates this decides which signals
// it sees. Comparing total() with the expected sum shows that no other of these signals was sent.
struct Spies {
    explicit Spies(FieldsPanel& panel)
        : connect(&panel, &FieldsPanel::connect_requested)
        , reload(&panel, &FieldsPanel::reload_requested)
        , add(&panel, &FieldsPanel::add_requested)
        , edit(&panel, &FieldsPanel::edit_requested)
        , remove(&panel, &FieldsPanel::delete_requested)
    {
    }
    int total() const
    {
        return connect.count() + reload.count() + add.count() + edit.count() + remove.count();
    }

    QSignalSpy connect, reload, add, edit, remove;
};

// Widgets are found through the panel's own members where the test has them, and otherwise by
// their visible text or tooltip.
class FieldsPanelTest : public testing::ProgramLook {
protected:
    void SetUp() override
    {
        // The look has to be in place first, so that the panel is styled and laid out right to
        // left from the start.
        ProgramLook::SetUp();
        panel = std::make_unique<FieldsPanel>();
        // Narrow enough that the long file line has to be cut, and tall enough that blank space
        // stays below five rows of 40 pixels (200 in all).
        panel->resize(300, 460);
        // right_click needs the native window, and windowHandle() is null until the panel has one.
        panel->show();
    }
    void TearDown() override
    {
        // The panel goes first, so that the base class does not restyle a live widget when it
        // clears the style sheet.
        panel.reset();
        ProgramLook::TearDown();
    }

    // The whole tooltip has to match. Returns null when no button has it, so a reworded tooltip
    // has to be changed in the tests too.
    QToolButton* header_tool(const char* tip) const
    {
        for (QToolButton* button : panel->findChildren<QToolButton*>())
            if (button->toolTip() == u8(tip)) return button;
        return nullptr;
    }
    // The point is in the viewport's coordinates, which is what right_click and double_click are
    // given. The row has to exist.
    QPoint row_centre(int row) const { return panel->list->visualItemRect(panel->list->item(row)).center(); }
    // The click goes to the window, not to the list, because Qt makes the context menu event while
    // the window hands out a right click. Sent straight to a widget, the click would be mouse
    // events only and no menu would open.
    void right_click(QPoint viewport_pos)
    {
        const QPoint in_window = panel->list->viewport()->mapTo(panel.get(), viewport_pos);
        QTest::mouseClick(panel->windowHandle(), Qt::RightButton, {}, in_window);
    }

    std::unique_ptr<FieldsPanel> panel;
};

TEST_F(FieldsPanelTest, DataFileLineShowsItsFormInItsColour)
{
    // The state before any load: no text yet, and the reload button still enabled.
    EXPECT_EQ(panel->source->text(), QString());
    EXPECT_TRUE(panel->btn_reload->isEnabled());

    // Case 0 passes an error without a data source, and the invitation to connect a file wins over
    // it. Case 1 shows the file name without its folder, then the sheet and the row count. In case
    // 2 the error takes the place of the count, and case 3 has no sheet to name.
    struct Case {
        std::optional<DataSource> ds;
        int n_rows;
        std::optional<QString> error;
        const char* text;
        const char* colour;
        bool reload;
    } cases[] = {
        /* 0 */ { std::nullopt, 0, u8("נכשל"), "+ חבר קובץ אקסל / CSV", theme::ACCENT, false },
        /* 1 */
        { DataSource { u8("/data/prices.xlsx"), u8("גיליון1") }, 120, std::nullopt,
            "📄 prices.xlsx · גיליון1 · 120 שורות", theme::MUTED, true },
        /* 2 */
        { DataSource { u8("/data/prices.xlsx") }, 0, u8("הקובץ פתוח בתוכנה אחרת"),
            "⚠ prices.xlsx · הקובץ פתוח בתוכנה אחרת", theme::WARN, true },
        // A "&" in a file name is shown, not taken as a keyboard shortcut.
        /* 3 */
        { DataSource { u8("פירות & ירקות.csv") }, 3, std::nullopt, "📄 פירות && ירקות.csv · 3 שורות",
            theme::MUTED, true },
    };
    Spies spies(*panel);
    for (size_t i = 0; i < std::size(cases); ++i) {
        panel->load(shop_project(cases[i].ds), { u8("Price"), u8("Name"), u8("Days") }, cases[i].n_rows,
            cases[i].error);
        EXPECT_EQ(without_isolates(panel->source->text()), u8(cases[i].text)) << "case " << i;
        // The whole style sheet is compared, so any rule added to the line has to be added here.
        EXPECT_EQ(
            panel->source->styleSheet(), u8("text-align: right; color: ") + u8(cases[i].colour) + u8(";"))
            << "case " << i;
        EXPECT_EQ(panel->btn_reload->isEnabled(), cases[i].reload) << "case " << i;
        const QImage shown = panel->source->grab().toImage();
        // Smoothed glyph edges blend with the background, so a tolerance of 30 is allowed and only
        // more than 10 matching pixels are asked for.
        EXPECT_GT(testing::count_near(shown, shown.rect(), QColor(cases[i].colour), 30), 10) << "case " << i;

        // Every form of the line asks to connect a file when clicked.
        const int before = spies.connect.count();
        QTest::mouseClick(panel->source, Qt::LeftButton);
        EXPECT_EQ(spies.connect.count(), before + 1) << "case " << i;
    }
    // Four cases with one click each give four signals in all, so neither load nor the clicks sent
    // anything else.
    EXPECT_EQ(spies.total(), int(std::size(cases)));
}

TEST_F(FieldsPanelTest, ALongDataFileLineKeepsItsStartWithinThePanel)
{
    const QString line = u8(
        "⚠ מחירון סניף רמת גן מעודכן לחודש דצמבר 2026.xlsx · הקובץ פתוח בתוכנה אחרת ולא ניתן לקרוא אותו");
    panel->load(shop_project(DataSource { u8("/data/מחירון סניף רמת גן מעודכן לחודש דצמבר 2026.xlsx") }), {},
        0, u8("הקובץ פתוח בתוכנה אחרת ולא ניתן לקרוא אותו"));
    // Lets pending layout work finish, so that the text is read after it was cut to the line's
    // final width.
    QApplication::processEvents();
    // line() and the tooltip keep the full text, while text() holds only what fits.
    EXPECT_EQ(panel->source->line(), line);
    EXPECT_EQ(panel->source->toolTip(), line);
    const QString shown = without_isolates(panel->source->text());
    EXPECT_TRUE(shown.startsWith(u8("⚠ מחירון"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Measured with the isolate marks left in, since that is the text the widget really holds.
    EXPECT_LE(panel->source->fontMetrics().horizontalAdvance(panel->source->text()), panel->source->width());
    // The line stays inside the panel's margins.
    const QRect source = testing::rect_in(panel->source, panel.get());
    EXPECT_GE(source.left(), 10);
    // QRect::right() is the last column inside the rectangle, hence the extra 1: a panel 300 wide
    // with a margin of 10 allows 289 at most.
    EXPECT_LE(source.right(), panel->width() - 1 - 10);

    // Wide enough again, the whole line shows.
    panel->resize(1200, 460);
    QApplication::processEvents();
    EXPECT_EQ(without_isolates(panel->source->text()), line);
}

// A Hebrew file name with a Latin extension: the count stands after the whole name in the
// right-to-left line (to its left), never between the name and its extension. The positions come
// from the text layout that paints the line.
TEST_F(FieldsPanelTest, TheRowCountStandsAfterTheWholeFileName)
{
    // A Hebrew name with a Latin extension, a name all in Latin letters, and a Hebrew name with
    // digits before the extension: three different mixes of direction in one line.
    for (const char* file : { "מוצרים.csv", "prices.xlsx", "מחירון 2026.xlsx" }) {
        SCOPED_TRACE(file);
        panel->load(shop_project(DataSource { u8("/data/") + u8(file) }), {}, 5);
        QApplication::processEvents();
        const QString shown = panel->source->text();
        // Laid out from the text with its isolate marks, because they take part in deciding the
        // order of the pieces.
        QTextLayout layout(shown, panel->source->font());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const qsizetype name_at = shown.indexOf(u8(file));
        // Adding 2 steps over the dot and the space, so the position is that of the digit 5.
        const qsizetype count_at = shown.indexOf(u8("· 5 שורות")) + 2;
        ASSERT_GE(name_at, 0) << shown.toStdString();
        double name_left = 1e9;
        // The end is included because a name of 11 characters has 12 cursor positions, and in
        // mixed text the leftmost one can be at either end or in between.
        for (qsizetype i = name_at; i <= name_at + u8(file).size(); ++i)
            name_left = std::min(name_left, line.cursorToX(int(i)));
        // In a right-to-left line a smaller x comes later, so the count has to lie left of every
        // position in the name.
        EXPECT_LT(line.cursorToX(int(count_at)), name_left) << shown.toStdString();
    }
}

TEST_F(FieldsPanelTest, RowsCarryWhatTheCardsShow)
{
    Spies spies(*panel);
    // Neither "Price" nor "Days" is among these columns, since the comparison minds upper and
    // lower case. Rows 0 and 2 should therefore warn.
    panel->load(shop_project(DataSource { u8("prices.csv") }), { u8("Name"), u8("price") }, 4);
    EXPECT_EQ(spies.total(), 0);
    struct Expected {
        const char* name;
        const char* second;
        const char* warning;
        bool copies;
        const char* tooltip;
    } rows[] = {
        /* 0 used, column missing ("price" is not "Price") */
        { "מחיר", "9.90", "העמודה \"Price\" לא נמצאה בקובץ", false,
            "{{מחיר}}\nעמודה: Price\nלחיצה כפולה לעריכה" },
        /* 1 */ { "שם", "חלב", "", false, "{{שם}}\nעמודה: Name\nלחיצה כפולה לעריכה" },
        /* 2 used through a today+ token, copies field */
        { "ימים", "", "העמודה \"Days\" לא נמצאה בקובץ", true, "{{ימים}}\nעמודה: Days\nלחיצה כפולה לעריכה" },
        /* 3 manual */ { "הערה", "", "", false, "{{הערה}}\nעמודה: (ידני)\nלחיצה כפולה לעריכה" },
        /* 4 the same name twice gives two rows */
        { "שם", "כפול", "", false, "{{שם}}\nעמודה: Name\nלחיצה כפולה לעריכה" },
    };
    // Has to stop the test on a mismatch, because the loop indexes the expected rows by list
    // position.
    ASSERT_EQ(panel->list->count(), int(std::size(rows)));
    for (int i = 0; i < panel->list->count(); ++i) {
        const QListWidgetItem* item = panel->list->item(i);
        // The item's own text stays empty; the card's content travels in the data roles.
        EXPECT_EQ(item->text(), QString()) << "row " << i;
        EXPECT_EQ(item->data(FIELD_NAME_ROLE).toString(), u8(rows[i].name)) << "row " << i;
        EXPECT_EQ(item->data(FIELD_SECOND_LINE_ROLE).toString(), u8(rows[i].second)) << "row " << i;
        EXPECT_EQ(item->data(FIELD_WARNING_ROLE).toString(), u8(rows[i].warning)) << "row " << i;
        EXPECT_EQ(item->data(FIELD_COPIES_ROLE).toBool(), rows[i].copies) << "row " << i;
        EXPECT_EQ(item->toolTip(), u8(rows[i].tooltip)) << "row " << i;
        // The height is the same for row 0 with a second line and a warning as for row 3 with
        // neither.
        EXPECT_EQ(panel->list->visualItemRect(item).height(), 40) << "row " << i;
    }

    // A refill replaces every row.
    panel->load(shop_project(std::nullopt), {}, 0);
    // Still five rows and not ten. With no data source there are no columns to miss, so the
    // warning of row 0 is gone as well.
    ASSERT_EQ(panel->list->count(), 5);
    EXPECT_EQ(panel->list->item(0)->data(FIELD_WARNING_ROLE).toString(), QString());
    EXPECT_EQ(spies.total(), 0);
}

TEST_F(FieldsPanelTest, ToolsAndRowsReportRequests)
{
    panel->load(shop_project(DataSource { u8("prices.csv") }), { u8("Price"), u8("Name"), u8("Days") }, 4);
    Spies spies(*panel);
    QTest::mouseClick(header_tool("טען מחדש את קובץ הנתונים"), Qt::LeftButton);
    QTest::mouseClick(header_tool("חבר / החלף קובץ נתונים"), Qt::LeftButton);
    QTest::mouseClick(header_tool("הוסף שדה ידני"), Qt::LeftButton);
    EXPECT_EQ(spies.reload.count(), 1);
    EXPECT_EQ(spies.connect.count(), 1);
    EXPECT_EQ(spies.add.count(), 1);

    // Mouse events for the rows belong to the list's viewport, not to the list widget itself.
    testing::double_click(panel->list->viewport(), row_centre(1));
    ASSERT_EQ(spies.edit.count(), 1);
    EXPECT_EQ(spies.edit.at(0).at(0).toString(), u8("שם"));

    // The choice is a menu entry's text, and a null one leaves the menu without an answer.
    struct Case {
        const char* choose;
        int edits, deletes;
    } cases[] = {
        /* 0 */ { "ערוך שדה…", 1, 0 },
        /* 1 deleted at once, the panel asks nothing */ { "מחק שדה", 0, 1 },
        /* 2 dismissed */ { nullptr, 0, 0 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // New spies for each case, so that the counts start from zero after the clicks above and
        // the earlier cases.
        Spies menu_spies(*panel);
        MenuAnswer answer(cases[i].choose ? u8(cases[i].choose) : QString());
        // The installed handler points at this object, so it must outlive the menu, and the next
        // one must be installed before another menu opens.
        answer.install();
        right_click(row_centre(2));
        ASSERT_EQ(answer.shown, 1) << "case " << i;
        // The empty string between the two entries is the separator.
        EXPECT_EQ(answer.entries, (QStringList { u8("ערוך שדה…"), QString(), u8("מחק שדה") }))
            << "case " << i;
        ASSERT_EQ(menu_spies.edit.count(), cases[i].edits) << "case " << i;
        ASSERT_EQ(menu_spies.remove.count(), cases[i].deletes) << "case " << i;
        for (const QSignalSpy* spy : { &menu_spies.edit, &menu_spies.remove })
            if (spy->count()) {
                EXPECT_EQ(spy->at(0).at(0).toString(), u8("ימים")) << "case " << i;
            }
        EXPECT_EQ(menu_spies.total(), cases[i].edits + cases[i].deletes) << "case " << i;
    }

    MenuAnswer answer;
    answer.install();
    // Four pixels above the bottom of the viewport, below the last row, where no menu should open.
    right_click(QPoint(20, panel->list->viewport()->height() - 4));
    EXPECT_EQ(answer.shown, 0);
}

TEST_F(FieldsPanelTest, HeaderStandsRightToLeftAndTheHintUnderTheList)
{
    const QLabel* title = nullptr;
    const QLabel* hint = nullptr;
    // The labels are recognised by their text alone, so rewording either one makes the null checks
    // below fail.
    for (const QLabel* label : panel->findChildren<QLabel*>()) {
        if (label->text() == u8("שדות נתונים")) title = label;
        if (label->text() == u8("גרור שדה אל המדבקה, או אל אלמנט קיים כדי לקשר אותו")) hint = label;
    }
    ASSERT_NE(title, nullptr);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->objectName(), u8("Faint"));
    EXPECT_TRUE(hint->wordWrap());
    const QRect reload = testing::rect_in(header_tool("טען מחדש את קובץ הנתונים"), panel.get());
    const QRect connect = testing::rect_in(header_tool("חבר / החלף קובץ נתונים"), panel.get());
    const QRect add = testing::rect_in(header_tool("הוסף שדה ידני"), panel.get());
    const QRect title_rect = testing::rect_in(title, panel.get());
    // The header runs from the right margin to the left one: title, reload, connect, add. In a
    // panel 300 wide the title ends at 289 and the add button starts at 10.
    EXPECT_EQ(title_rect.right(), panel->width() - 1 - 10);
    EXPECT_LT(reload.right(), title_rect.left());
    EXPECT_LT(connect.right(), reload.left());
    EXPECT_LT(add.right(), connect.left());
    EXPECT_EQ(add.left(), 10);
    const QRect list = testing::rect_in(panel->list, panel.get());
    // From top to bottom: title, data file line, list, hint, with none overlapping the next.
    EXPECT_GT(testing::rect_in(panel->source, panel.get()).top(), title_rect.bottom());
    EXPECT_GT(list.top(), testing::rect_in(panel->source, panel.get()).bottom());
    EXPECT_GT(testing::rect_in(hint, panel.get()).top(), list.bottom());
}

} // namespace
} // namespace orvanta
