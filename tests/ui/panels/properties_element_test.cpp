// One element's body and the multi-selection body: which widgets are built, what each edit writes
// with which key, the column chooser, the source switch and the insert menu.
#include "ui/panels/properties_panel.h"

#include "properties_fake_window.h"
#include "properties_test_support.h"
#include "ui/widgets/widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace orvanta::testing {
namespace {

// Shared fixture for the tests below: the fake window holds the model and logs calls, while the
// real panel builds widgets from it. A typical test makes an element, shows it, finds a widget by
// its label, operates it, then checks both the element's field and the window's log. Many tests
// compare the whole log, so an extra call or a changed order fails them too.
class ElementBodyTest : public PanelOnFakeWindow {
protected:
    // Puts the elements into the current template before the panel sees them. It appends, so a
    // second call in one test leaves the earlier elements in the template; tests that only need
    // another selection call show_for directly.
    void show(const std::vector<ElementPtr>& els)
    {
        for (const auto& el : els) win.t().elements.push_back(el);
        panel.show_for(win.template_, els);
    }
    // Fetched anew for each lookup, since an edit may rebuild the widgets and leave an earlier
    // widget pointer stale.
    QWidget* body() { return panel.body(); }
};

// The titles are compared as an ordered list, so the table fixes the order of sections as well as
// their presence. Output formatting appears for text bound to a field and for a mixed barcode, but
// not for static content, nor for an image even when its source is a field.
TEST_F(ElementBodyTest, SectionsPerType)
{
    struct Case {
        const char* type;
        const char* source;
        QStringList titles;
    };
    const QString src = u8("מקור נתונים"), text = u8("טקסט"), fmt = u8("עיצוב פלט"), geo = u8("מיקום וגודל");
    const Case cases[] = {
        /* 0 */ { "text", "static", { src, text, geo } },
        /* 1 */ { "text", "field", { src, text, fmt, geo } },
        /* 2 */ { "barcode", "static", { src, u8("ברקוד"), geo } },
        /* 3 */ { "barcode", "mixed", { src, fmt, u8("ברקוד"), geo } },
        /* 4 */ { "image", "field", { src, geo } },
        /* 5 */ { "line", "static", { u8("קו"), geo } },
        /* 6 */ { "rect", "static", { u8("קו"), geo } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The elements are not added to the template here; only the selection passed to the panel
        // decides which sections are built.
        panel.show_for(win.template_, { make(cases[i].type, "aaaaaaaa", cases[i].source) });
        EXPECT_EQ(section_titles(body()), cases[i].titles) << "case " << i;
    }
    // A line has the stroke alone; a frame adds the radius and the black fill.
    panel.show_for(win.template_, { make("line", "aaaaaaaa") });
    EXPECT_EQ(field_of<QDoubleSpinBox>(body(), u8("עיגול")), nullptr);
    panel.show_for(win.template_, { make("rect", "aaaaaaaa") });
    EXPECT_NE(field_of<QDoubleSpinBox>(body(), u8("עיגול")), nullptr);
    EXPECT_NE(with_text<QCheckBox>(body(), u8("מילוי שחור")), nullptr);
}

// The tooltips and the logged calls are gathered in the same pass, so both lists follow the order
// in which the buttons are found. Bringing to front is direction 1, sending to back is -1.
TEST_F(ElementBodyTest, HeaderToolsCallTheWindow)
{
    show({ make("barcode", "aaaaaaaa") });
    QStringList tips;
    for (auto* button : body()->findChildren<QToolButton*>())
        if (button->objectName() == "Tool") {
            tips << button->toolTip();
            button->click();
        }
    EXPECT_EQ(tips, (QStringList { u8("שכפל (Ctrl+D)"), u8("הבא לחזית"), u8("שלח לרקע"), u8("מחק (Delete)") }));
    EXPECT_EQ(win.calls, (QStringList { "duplicate_selected", "reorder 1", "reorder -1", "delete_selected" }));
}

TEST_F(ElementBodyTest, EditsWriteTheFieldWithItsKey)
{
    const auto bc = make("barcode", "b0000001");
    // A stored value for which the combo shows its automatic entry. Building the body must not
    // write that fallback over the element, hence the check that it is still "qr" before anything
    // is chosen.
    bc->symbology = "qr";
    show({ bc });
    auto* symbology = field_of<QComboBox>(body(), u8("סוג"));
    EXPECT_EQ(symbology->currentText(), u8("אוטומטי (לפי אורך הקוד)"));
    EXPECT_EQ(bc->symbology, "qr");
    // Index 3 is the code128 entry, and index 2 of the rotation combo below stands for 180
    // degrees. Reordering either list breaks these checks.
    symbology->setCurrentIndex(3);
    with_text<QCheckBox>(body(), u8("הצג ספרות מתחת לקווים"))->click();
    field_of<QComboBox>(body(), u8("סיבוב"))->setCurrentIndex(2);
    with_text<QCheckBox>(body(), u8("נעול"))->click();
    EXPECT_EQ(bc->symbology, "code128");
    EXPECT_FALSE(bc->show_digits);
    EXPECT_EQ(bc->rotation, 180);
    EXPECT_TRUE(bc->locked);
    // Each key joins "prop", the element's id and the field's name, so edits to different fields
    // carry different keys.
    EXPECT_EQ(win.calls,
        (QStringList { "elements_edited prop:b0000001:symbology", "elements_edited prop:b0000001:show_digits",
            "elements_edited prop:b0000001:rotation", "elements_edited prop:b0000001:locked" }));
}

// The spin boxes hold whole numbers while the model holds fractions, so showing a size may lose
// precision. That loss must stay in the widget until the user types.
TEST_F(ElementBodyTest, PointSizesShowRoundedAndWriteWholeFloats)
{
    const auto el = make("text", "t0000001");
    el->size = 12.5;
    el->min_size = 2.0;
    show({ el });
    auto* size = body()->findChildren<QSpinBox*>().value(0);
    auto* min_size = field_of<QSpinBox>(body(), u8("גודל מינימום"));
    ASSERT_TRUE(size && min_size);
    // A half goes to the even neighbour: 12.5 shows as 12 here, while 7.5 shows as 8 in the
    // multi-selection test.
    EXPECT_EQ(size->value(), 12);
    // The stored 2.0 appears as 3, the lowest value the box shows for it, and the empty log below
    // proves that the raised value was not written back.
    EXPECT_EQ(min_size->value(), 3);
    EXPECT_TRUE(win.calls.isEmpty());
    type_and_enter(size, "14");
    EXPECT_EQ(el->size.value(), 14.0);
    // The number must stay a float after a whole value is typed: 14 is stored as 14.0, not as an
    // integer 14.
    EXPECT_FALSE(el->size.is_integer());
    EXPECT_EQ(win.calls, QStringList { "elements_edited prop:t0000001:size" });
}

TEST_F(ElementBodyTest, FontIsWrittenOnlyOnTheUsersChoice)
{
    const auto el = make("text", "t0000001");
    show({ el });
    auto* font = field_of<QFontComboBox>(body(), u8("פונט"));
    ASSERT_NE(font, nullptr);
    // At least two families are needed, or the index change below would change nothing and the
    // check would pass for the wrong reason.
    ASSERT_GT(font->count(), 1);
    // The combo settling on a family by itself writes nothing.
    font->setCurrentIndex(font->currentIndex() == 0 ? 1 : 0);
    EXPECT_TRUE(win.calls.isEmpty());
    EXPECT_TRUE(el->font.isEmpty());
    // A choice from the keyboard is the user's.
    font->setFocus();
    // A real key press is used because QComboBox emits its activated signal for user interaction
    // and not for setCurrentIndex.
    QTest::keyClick(font, Qt::Key_Down);
    EXPECT_EQ(win.calls, QStringList { "elements_edited prop:t0000001:font" });
    EXPECT_EQ(el->font, font->currentFont().family());
}

TEST_F(ElementBodyTest, InversionRebuildsWithTheRoundingRow)
{
    const auto el = make("text", "t0000001");
    // Above what the rounding box can show, so the end of the test can tell the displayed value
    // from the stored one.
    el->radius = 12.0;
    show({ el });
    EXPECT_EQ(field_of<QDoubleSpinBox>(body(), u8("עיגול פינות")), nullptr);
    with_text<QCheckBox>(body(), u8("טקסט לבן על רקע שחור"))->click();
    EXPECT_TRUE(el->invert);
    // Lets work queued by the click run, so that the new row exists before it is looked up.
    QApplication::processEvents();
    auto* radius = field_of<QDoubleSpinBox>(body(), u8("עיגול פינות"));
    ASSERT_NE(radius, nullptr);
    // The box shows 10 while the element keeps 12: a rebuild alone must not clamp the model.
    EXPECT_DOUBLE_EQ(radius->value(), 10.0);
    EXPECT_EQ(el->radius.value(), 12.0);
}

TEST_F(ElementBodyTest, ColumnChoiceBindsAndRebuilds)
{
    win.headers_ = { u8("שם"), u8("מחיר") };
    win.project_.fields = { { "price", u8("מחיר"), "" } };
    // The window answers with a name that differs from the header, which shows that the element
    // stores the answer and not the header text.
    win.bound_names[u8("שם")] = u8("שם (2)");
    const auto el = make("text", "t0000001", "field");
    el->field = "price";
    win.record.set("price", Value(QString("<b>12.90</b>")));
    show({ el });
    auto* column = field_of<QComboBox>(body(), u8("עמודה"));
    ASSERT_NE(column, nullptr);
    // The field key "price" is traced through the project's field list to its header, the second
    // column, hence the letter B.
    EXPECT_EQ(column->currentText(), u8("B · מחיר"));
    // Cell data is shown as plain text, never as markup.
    auto* value_line = with_text<QLabel>(body(), u8("בשורה המוצגת: <b>12.90</b>"));
    ASSERT_NE(value_line, nullptr);
    EXPECT_EQ(value_line->textFormat(), Qt::PlainText);

    column->setCurrentIndex(0); // the placeholder unbinds nothing
    EXPECT_TRUE(win.calls.isEmpty());
    column->setCurrentIndex(1);
    // Binding comes first, because the name it returns is what the edit then writes to the
    // element.
    EXPECT_EQ(win.calls, (QStringList { u8("bind_column שם"), "elements_edited prop:t0000001:field" }));
    EXPECT_EQ(el->field, u8("שם (2)"));
    EXPECT_NE(field_of<QComboBox>(body(), u8("עמודה")), column); // rebuilt at once
}

// Going from field to mixed turns the bound field into a placeholder, so "price" becomes
// "{{price}}" and replaces the leftover text "old".
TEST_F(ElementBodyTest, SourceSwitchCarriesContentAndHasNoKey)
{
    const auto el = make("text", "t0000001", "field");
    el->field = "price";
    el->text = "old";
    show({ el });
    auto* segments = body()->findChild<Segmented*>();
    ASSERT_NE(segments, nullptr);
    segments->button("field")->click(); // the current source: nothing
    EXPECT_TRUE(win.calls.isEmpty());
    segments->button("mixed")->click();
    EXPECT_EQ(el->source, "mixed");
    EXPECT_EQ(el->text, "{{price}}");
    ASSERT_EQ(win.edits.size(), 1u);
    EXPECT_FALSE(win.edits[0].key.has_value());
    EXPECT_NE(body()->findChild<QPlainTextEdit*>(), nullptr);
    EXPECT_EQ(body()->findChild<Segmented*>()->value(), "mixed");
}

TEST_F(ElementBodyTest, InsertMenuEscapesAmpersandsAndInsertsTheBoundName)
{
    win.headers_ = { u8("Salt & Pepper") };
    win.bound_names[u8("Salt & Pepper")] = "spice";
    const auto el = make("text", "t0000001", "mixed");
    el->text = "x";
    show({ el });
    auto* insert = with_text<QToolButton>(body(), u8("הוסף עמודה ▾"));
    ASSERT_TRUE(insert && insert->menu());
    QAction* column = insert->menu()->actions().value(0);
    ASSERT_NE(column, nullptr);
    // Qt takes a single ampersand in an action's text as a shortcut marker; doubling it shows a
    // literal one. The header passed to bind_column stays unescaped.
    EXPECT_EQ(column->text(), u8("A · Salt && Pepper"));
    auto* editor = body()->findChild<QPlainTextEdit*>();
    // With everything selected the insertion replaces the "x", leaving just the placeholder.
    editor->selectAll();
    column->trigger();
    EXPECT_EQ(el->text, "{{spice}}");
    EXPECT_EQ(win.calls, (QStringList { u8("bind_column Salt & Pepper"), "elements_edited prop:t0000001:text" }));
}

// No Enter is sent, so the value must reach the element while typing. The field keeps its spaces,
// as rewriting it would disturb the user in mid-entry.
TEST_F(ElementBodyTest, BarcodeValueIsStoredTrimmed)
{
    const auto el = make("barcode", "b0000001");
    show({ el });
    auto* value = field_of<QLineEdit>(body(), u8("ערך"));
    QTest::keyClicks(value, " 729 ");
    EXPECT_EQ(el->text, "729");
    EXPECT_EQ(value->text(), " 729 ");
}

TEST_F(ElementBodyTest, PictureNameIsPlainText)
{
    AssetEntry entry;
    entry.members = { { "name", "<i>logo</i>.png" }, { "data", "" } };
    win.project_.assets = { { "k1", entry } };
    const auto el = make("image", "i0000001");
    el->asset = "k1";
    show({ el });
    auto* caption = with_text<QLabel>(body(), "<i>logo</i>.png");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->textFormat(), Qt::PlainText);
    with_text<QPushButton>(body(), u8("בחר תמונה…"))->click();
    EXPECT_EQ(win.calls, QStringList { "pick_image" });
}

// The record is read while the body is being built, so an exception there leaves the builder
// halfway. The building flag must be cleared on that path too, or edits made afterwards would be
// dropped.
TEST_F(ElementBodyTest, BuilderFailureDoesNotMuteLaterEdits)
{
    const auto el = make("text", "t0000001", "field");
    el->field = "price";
    win.fail_record = true;
    EXPECT_THROW(show({ el }), std::runtime_error);
    EXPECT_FALSE(panel._building);
    win.fail_record = false;
    panel._set("size", 20.0, el);
    EXPECT_EQ(win.calls, QStringList { "elements_edited prop:t0000001:size" });
}

TEST_F(ElementBodyTest, MultiSelectionSizeInOneCall)
{
    const auto a = make("text", "aaaaaaaa");
    const auto b = make("text", "bbbbbbbb");
    a->size = 7.5;
    b->size = 20.0;
    show({ a, b });
    auto* size = field_of<QSpinBox>(body(), u8("גודל לכולם"));
    ASSERT_NE(size, nullptr);
    // The first element's 7.5 supplies the shown value, not the second one's 20.
    EXPECT_EQ(size->value(), 8);
    EXPECT_TRUE(win.calls.isEmpty());
    type_and_enter(size, "14");
    EXPECT_EQ(a->size.value(), 14.0);
    EXPECT_EQ(b->size.value(), 14.0);
    // Both ids are joined by a comma in one key, so the change reaches the window as a single
    // edit.
    EXPECT_EQ(win.calls, QStringList { "elements_edited prop:aaaaaaaa,bbbbbbbb:size" });

    // A barcode in the selection removes the common size row, leaving alignment and distribution.
    panel.show_for(win.template_, { a, make("barcode", "cccccccc") });
    EXPECT_EQ(field_of<QSpinBox>(body(), u8("גודל לכולם")), nullptr);
    EXPECT_EQ(section_titles(body()), (QStringList { u8("יישור"), u8("פיזור") }));
}

TEST_F(ElementBodyTest, MultiSelectionAlignmentButtonsReadRightToLeft)
{
    const std::vector<ElementPtr> three { make("text", "aaaaaaaa"), make("line", "bbbbbbbb"), make("rect", "cccccccc") };
    show(three);
    EXPECT_NE(with_text<QLabel>(body(), u8("3 אלמנטים נבחרו")), nullptr);
    // Positions mean something only after layout, so the panel gets a size, is shown and handles
    // its events before the geometry is read.
    panel.resize(290, 700);
    panel.show();
    QApplication::processEvents();
    const char* texts[] = { "לימין", "למרכז", "לשמאל", "למעלה", "לאמצע", "למטה" };
    for (const char* text : texts) with_text<QPushButton>(body(), u8(text))->click();
    with_text<QPushButton>(body(), u8("רווח אופקי שווה"))->click();
    with_text<QPushButton>(body(), u8("רווח אנכי שווה"))->click();
    EXPECT_EQ(win.calls,
        (QStringList { "align_selected right", "align_selected hcenter", "align_selected left", "align_selected top",
            "align_selected vcenter", "align_selected bottom", "distribute h", "distribute v" }));
    // Measured: "לימין" stands at the right end of its row, "לשמאל" at the left.
    const QRect right = with_text<QPushButton>(body(), u8("לימין"))->geometry();
    const QRect middle = with_text<QPushButton>(body(), u8("למרכז"))->geometry();
    const QRect left = with_text<QPushButton>(body(), u8("לשמאל"))->geometry();
    EXPECT_GT(right.left(), middle.right());
    EXPECT_GT(middle.left(), left.right());
}

} // namespace
} // namespace orvanta::testing
