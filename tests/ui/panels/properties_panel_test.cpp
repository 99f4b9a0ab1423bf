/*
 * Drives a PropertiesPanel against a fake window and checks both directions of its work. Each test
 * calls show_for to choose a body, then changes values through the panel's setters or its widgets,
 * and finally reads the model and the window's records. The window keeps two of them: calls, a
 * list of readable strings, and edits, which hold an undo key and the elements touched. Merely
 * building or refreshing a body has to leave both the model and calls as they were, and the
 * _building flag silences the setters meanwhile.
 */
#include "ui/panels/properties_panel.h"

#include "properties_fake_window.h"
#include "properties_test_support.h"
#include "tests/support/program_looks.h"
#include "ui/widgets/stock_diagram.h"
#include "ui/widgets/widgets.h"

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
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orvanta::testing {
namespace {

class PropertiesPanelTest : public PanelOnFakeWindow {
protected:
    void SetUp() override
    {
        PanelOnFakeWindow::SetUp();
        // A fixed answer keeps the printer entries of the template body the same on every machine.
        // It has to be in place before show_for, which builds that body.
        panel.printers = [] { return PrinterList { { "Office" }, "Office" }; };
    }

    // Shows the panel's window and lets pending rebuilds and deletions run.
    void settle() { QApplication::processEvents(); }
};

TEST_F(PropertiesPanelTest, ShowForPicksTheBodyByTemplateAndCount)
{
    const auto a = make("text", "aaaaaaaa");
    const auto b = make("line", "bbbbbbbb");

    // Without a template the body is a lone stretch, whatever elements are passed. The list itself
    // is still stored, so els has one entry after the next call although no field was built for
    // it.
    panel.show_for(nullptr, {});
    EXPECT_EQ(panel.lay->count(), 1);
    EXPECT_NE(panel.lay->itemAt(0)->spacerItem(), nullptr);
    EXPECT_TRUE(panel.els.empty());
    EXPECT_TRUE(panel.geo.empty());

    panel.show_for(nullptr, { a });
    EXPECT_EQ(panel.lay->count(), 1);
    ASSERT_EQ(panel.els.size(), 1u);
    EXPECT_EQ(panel.els.front(), a);
    panel.refresh_geometry(a); // no spin boxes: nothing to do

    panel.show_for(win.template_, {});
    EXPECT_NE(with_text<QLabel>(panel.body(), u8("הגדרות תבנית")), nullptr);
    EXPECT_TRUE(panel.els.empty());
    EXPECT_TRUE(panel.geo.empty());

    panel.show_for(win.template_, { a });
    EXPECT_NE(with_text<QLabel>(panel.body(), u8("טקסט")), nullptr);
    QStringList keys;
    for (const auto& [key, spin] : panel.geo) keys << key;
    // The comparison is order sensitive: geo yields its boxes as x, y, w, h, not sorted by key,
    // which would give h, w, x, y.
    EXPECT_EQ(keys, (QStringList { "x", "y", "w", "h" }));

    std::vector<ElementPtr> given { a, b };
    panel.show_for(win.template_, given);
    given.clear(); // the panel keeps its own list
    EXPECT_NE(with_text<QLabel>(panel.body(), u8("2 אלמנטים נבחרו")), nullptr);
    EXPECT_EQ(panel.els.size(), 2u);
    EXPECT_TRUE(panel.geo.empty());
    EXPECT_TRUE(win.calls.isEmpty());
}

TEST_F(PropertiesPanelTest, OldBodyIsHiddenDetachedAndDeletedLater)
{
    panel.show_for(win.template_, {});
    // QPointer turns null when the widget is destroyed, so the test can watch the deletion without
    // touching freed memory.
    QPointer<QWidget> old = panel.body();
    const auto el = make("rect", "5d0c2e91");
    win.t().elements.push_back(el);
    panel.show_for(win.template_, { el });
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->isHidden());
    EXPECT_EQ(old->parent(), nullptr);
    // deleteLater only posts a DeferredDelete event. Sending that event type by hand runs the
    // deletion here without entering an event loop; up to this point the old body must still
    // exist, hidden and without a parent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(old);
}

TEST_F(PropertiesPanelTest, SetTargetsAndKeys)
{
    const auto a = make("text", "3fa91c07");
    const auto b = make("text", "b52e6d10");

    panel.show_for(win.template_, { a, b });
    // With no element argument the value goes to every shown element in a single edit, and the key
    // joins their ids with a comma. Passing an element, as further below, narrows both the write
    // and the key to that one.
    panel._set("size", 14.0);
    EXPECT_EQ(a->size.value(), 14.0);
    EXPECT_EQ(b->size.value(), 14.0);
    ASSERT_EQ(win.edits.size(), 1u);
    EXPECT_EQ(win.edits[0].key, "prop:3fa91c07,b52e6d10:size");
    EXPECT_EQ(win.edits[0].els, (std::vector<ElementPtr> { a, b }));

    panel._set("bold", true, b);
    EXPECT_TRUE(b->bold);
    EXPECT_FALSE(a->bold);
    EXPECT_EQ(win.edits.back().key, "prop:b52e6d10:bold");

    // An unchanged value is still reported; the window decides there is no undo step.
    panel._set("bold", true, b);
    EXPECT_EQ(win.edits.size(), 3u);

    panel.show_for(win.template_, {});
    // With nothing selected there is nothing to write, yet the edit is still reported, with an
    // empty id part between the two colons. It is the fourth edit, after one size and two bold
    // ones.
    panel._set("size", 9.0);
    EXPECT_TRUE(win.edits.back().els.empty());
    EXPECT_EQ(win.edits.back().key, "prop::size");

    // While _building is set both setters return without writing or reporting, so the count stays
    // at 4 and the size keeps the 14 from the first edit.
    panel._building = true;
    panel._set("size", 30.0, a);
    panel._set_geo(a, "x", 5.0);
    panel._building = false;
    EXPECT_EQ(win.edits.size(), 4u);
    EXPECT_EQ(a->size.value(), 14.0);
}

TEST_F(PropertiesPanelTest, SetGeoRoundsToThreeDecimals)
{
    const auto a = make("rect", "3fa91c07");
    panel.show_for(win.template_, { a });
    struct Case {
        const char* attr;
        double typed;
        double stored;
    };
    // 1.0625 is exact in binary and therefore a true tie at the third decimal. The expected 1.062
    // shows that ties go to the even digit; rounding half up would store 1.063.
    const Case cases[] = {
        /* 0 */ { "x", 12.34567, 12.346 },
        /* 1 */ { "y", 1.0625, 1.062 },
        /* 2 */ { "w", 1.0005, 1.0 },
        /* 3 */ { "h", 7.25, 7.25 },
    };
    for (const auto& c : cases) panel._set_geo(a, c.attr, c.typed);
    EXPECT_EQ(a->x.value(), 12.346);
    EXPECT_EQ(a->y.value(), 1.062);
    EXPECT_EQ(a->w.value(), 1.0);
    EXPECT_EQ(a->h.value(), 7.25);
    ASSERT_EQ(win.edits.size(), 4u);
    EXPECT_EQ(win.edits[0].key, "geo:3fa91c07:x");
    EXPECT_EQ(win.edits[3].key, "geo:3fa91c07:h");
    EXPECT_EQ(win.edits[0].els, std::vector<ElementPtr> { a });
}

TEST_F(PropertiesPanelTest, RefreshGeometryFollowsADragWithoutCommitting)
{
    const auto a = make("text", "aaaaaaaa");
    panel.show_for(win.template_, { a });
    auto* x = field_of<QDoubleSpinBox>(panel.body(), "X");
    auto* w = field_of<QDoubleSpinBox>(panel.body(), u8("רוחב"));
    ASSERT_TRUE(x && w);

    // The model is changed directly here, so the boxes are stale until refresh_geometry copies the
    // new values into them. That copy must not come back as an edit, and _building has to be false
    // again afterwards or later user edits would be swallowed.
    a->x = 33.3;
    a->w = 41.0;
    panel.refresh_geometry(a);
    EXPECT_DOUBLE_EQ(x->value(), 33.3);
    EXPECT_DOUBLE_EQ(w->value(), 41.0);
    EXPECT_TRUE(win.calls.isEmpty());
    EXPECT_FALSE(panel._building);

    // An equal copy is another element: nothing changes.
    const auto copy = a->clone(false);
    // The copy gets an x that differs from the shown 33.3, so a refresh that matched elements by
    // content or id instead of by pointer would be visible in the box.
    copy->x = 80.0;
    panel.refresh_geometry(copy);
    EXPECT_DOUBLE_EQ(x->value(), 33.3);

    // A spin box that is gone is skipped; the others still follow.
    delete x;
    a->w = 12.0;
    panel.refresh_geometry(a);
    EXPECT_DOUBLE_EQ(w->value(), 12.0);
    EXPECT_FALSE(panel._building);

    // Two shown: nothing.
    const auto b = make("text", "bbbbbbbb");
    panel.show_for(win.template_, { a, b });
    panel.refresh_geometry(a);
    EXPECT_TRUE(win.calls.isEmpty());
}

TEST_F(PropertiesPanelTest, BuildingAnyBodyWithOutOfRangeValuesWritesNothing)
{
    // The stored values lie outside what the fields can show; col_gap 99, for example, is above
    // the 30 its box stops at. A field that clamps on creation changes its own value, and that
    // change must not be written back just because the user looked at the template.
    Template& t = win.t();
    t.safe_margin = 12.0;
    t.dpi = 600;
    t.columns = 12;
    t.counter_step = 0;
    t.counter_start = -5;
    t.offset_x = 31.27;
    t.media = "odd";
    t.fill_order = "odd";
    t.mode = "odd";
    t.printer = "Gone & Away";
    t.col_gap = 99.0;

    auto odd = [](const char* type, const char* source) {
        auto el = std::make_shared<Element>(Element { .type = type, .source = source });
        el->x = -60.0;
        el->y = 600.0;
        el->w = 0.2;
        el->h = 0.123456;
        el->rotation = 45;
        el->size = 250.0;
        el->min_size = 1.5;
        el->stroke = 50.0;
        el->radius = 30.0;
        el->symbology = "qr";
        el->fit = "odd";
        el->align = "justify";
        el->number_format = "odd";
        el->date_format = "odd";
        el->font = "No Such Family";
        el->invert = true;
        el->field = "ghost";
        return el;
    };
    std::vector<ElementPtr> elements;
    // Five types times four sources give twenty elements, grouped by type. Indices 0 and 1 are
    // therefore both texts, while 0 and 4 pair a text with a barcode, which gives the
    // multi-selection body one uniform and one mixed selection.
    for (const char* type : { "text", "barcode", "image", "line", "rect" })
        for (const char* source : { "static", "field", "mixed", "odd" }) elements.push_back(odd(type, source));
    for (const auto& el : elements) t.elements.push_back(el);
    // The snapshot is taken after the elements have joined the template, so the final comparison
    // covers their values as well as the template's own.
    const auto before = t.to_dict();
    panel.printers = [] { return PrinterList { { "A" }, "A" }; };

    panel.show_for(win.template_, {});
    for (const auto& el : elements) panel.show_for(win.template_, { el });
    panel.show_for(win.template_, { elements[0], elements[1] });
    panel.show_for(win.template_, { elements[0], elements[4] });
    settle();

    EXPECT_TRUE(win.calls.isEmpty()) << win.calls.join("\n").toStdString();
    EXPECT_EQ(t.to_dict(), before);
}

TEST_F(PropertiesPanelTest, InputsShrinkToThePanel)
{
    const auto a = make("text", "aaaaaaaa", "mixed");
    panel.show_for(win.template_, { a });
    for (auto* combo : panel.body()->findChildren<QComboBox*>()) {
        // The Ignored policy makes the layout disregard the width hint, so a long entry cannot
        // push the panel wider than its pane.
        EXPECT_EQ(combo->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        EXPECT_EQ(combo->minimumContentsLength(), 4);
    }
    for (auto* spin : panel.body()->findChildren<QAbstractSpinBox*>()) {
        EXPECT_EQ(spin->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        EXPECT_EQ(spin->minimumWidth(), 48);
    }
    for (auto* line : panel.body()->findChildren<QLineEdit*>()) {
        EXPECT_EQ(line->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        EXPECT_EQ(line->minimumWidth(), 48);
    }

    // Measured with the program's style sheet (its paddings widen buttons and spin boxes): at the
    // window's 290 pixels no widget of the template body, however deep, reaches past the viewport.
    ProgramLooks looks;
    panel.show_for(win.template_, {});
    panel.resize(290, 700);
    panel.show();
    // Positions are only meaningful once the pending layout events have run, so this comes before
    // any rectangle is read.
    settle();
    const QRect viewport = panel.viewport()->rect();
    for (QWidget* w : panel.body()->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        // Mapping to the viewport puts widgets of different nesting depth into one coordinate
        // system. QRect::right() is the last column inside the rectangle, so equality with the
        // viewport's edge still fits.
        const QRect r(w->mapTo(panel.viewport(), QPoint(0, 0)), w->size());
        const QString what = QString::fromLatin1(w->metaObject()->className()) + " "
            + w->property("text").toString();
        EXPECT_GE(r.left(), viewport.left()) << what.toStdString();
        EXPECT_LE(r.right(), viewport.right()) << what.toStdString();
    }
}

TEST_F(PropertiesPanelTest, SectionSeparatorsAndHeader)
{
    // The first body of a new panel holds nothing: no separator before the title.
    PropertiesPanel fresh(&win);
    fresh._section("first");
    EXPECT_EQ(fresh.lay->count(), 1);
    panel.show_for(win.template_, {});
    // The first section after the header gets a separator line of 1 pixel.
    auto* title_label = with_text<QLabel>(panel.body(), u8("תבנית"));
    ASSERT_NE(title_label, nullptr);
    const int index = panel.lay->indexOf(title_label);
    // The separator is looked up directly before the title, so an index of 0, or -1 for a label
    // outside this layout, has to stop the test before the subtraction.
    ASSERT_GT(index, 0);
    auto* line = qobject_cast<QFrame*>(panel.lay->itemAt(index - 1)->widget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->maximumHeight(), 1);
    // A header with an empty subtitle has no subtitle line, and its row takes tool buttons.
    const int before = panel.body()->findChildren<QLabel*>().size();
    QHBoxLayout* row = panel._header("copy", "t", "");
    // Two labels are what a header adds without a subtitle; a third one would be the subtitle
    // line.
    EXPECT_EQ(panel.body()->findChildren<QLabel*>().size(), before + 2);
    EXPECT_NE(row, nullptr);
    auto* probe = new QLineEdit;
    // The row hands back the very widget it was given, so a caller can create a field, place it
    // and keep the pointer in one expression.
    EXPECT_EQ(panel._row("r", probe), probe);
}

} // namespace
} // namespace orvanta::testing
