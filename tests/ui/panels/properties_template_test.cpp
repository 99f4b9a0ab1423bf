// The template body: printer and route choices, the label stock with its note, and the edits that
// go to the window's operations.
#include "ui/panels/properties_panel.h"

#include "note_lines.h"
#include "properties_fake_window.h"
#include "properties_test_support.h"
#include "tests/support/program_looks.h"
#include "tests/ui/widgets/ink_span.h"
#include "ui/theme/theme.h"
#include "ui/widgets/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace orvanta::testing {
namespace {

// The texts come in index order, so a position in the returned list is also the index to pass to
// setCurrentIndex.
QStringList entries(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

class TemplateBodyTest : public PanelOnFakeWindow {
protected:
    // Sets the printers before show_for, because the body reads them while it is built, and
    // captures the list by value since the callable outlives the parameter. A test must fill in
    // the template before calling this.
    void build(PrinterList installed = {})
    {
        panel.printers = [installed] { return installed; };
        panel.show_for(win.template_, {});
        printer = field_of<QComboBox>(panel.body(), u8("מדפסת"));
        route = field_of<QComboBox>(panel.body(), u8("מסלול"));
        ASSERT_TRUE(printer && route);
    }

    // Both pointers belong to the body made by the latest build(). Another show_for replaces that
    // body, so they must be looked up again afterwards.
    QComboBox* printer = nullptr;
    QComboBox* route = nullptr;
};

TEST_F(TemplateBodyTest, NoPrintersAutomaticRoute)
{
    build();
    EXPECT_EQ(entries(printer), QStringList { u8("— בחר מדפסת —") });
    EXPECT_EQ(entries(route),
        (QStringList { u8("אוטומטי · Driver (CUPS)"), "Driver (CUPS)", u8("RAW · TSPL"), u8("RAW · ZPL") }));
    EXPECT_EQ(route->currentIndex(), 0);
}

TEST_F(TemplateBodyTest, DefaultPrinterStarredNotPreselected)
{
    win.t().printer = "TSC TE210";
    win.t().mode = "zpl";
    build({ { "Office", "TSC TE210" }, "TSC TE210" });
    EXPECT_EQ(entries(printer), (QStringList { u8("— בחר מדפסת —"), "Office", u8("★ TSC TE210") }));
    // Index 0 is the placeholder and 1 is Office, so the stored printer sits at 2. The star is
    // only part of the entry's text and does not keep the stored name from being found.
    EXPECT_EQ(printer->currentIndex(), 2);
    // The automatic entry names the route that suits the printer, here TSPL, even while the
    // template stores another one. The stored zpl selects index 3, after automatic, driver and
    // TSPL.
    EXPECT_EQ(route->itemText(0), u8("אוטומטי · RAW · TSPL"));
    EXPECT_EQ(route->currentIndex(), 3);
}

TEST_F(TemplateBodyTest, PrinterNotInstalledIsKeptAndMarked)
{
    win.t().printer = "Zebra ZD220";
    build({ { "Office" }, "" });
    // A stored printer that is not installed is appended as the last entry with a suffix. The
    // automatic route still follows from its name, so opening the template on another machine
    // loses nothing.
    EXPECT_EQ(printer->itemText(printer->count() - 1), u8("Zebra ZD220 (לא מחוברת)"));
    EXPECT_EQ(printer->currentIndex(), printer->count() - 1);
    EXPECT_EQ(route->itemText(0), u8("אוטומטי · RAW · ZPL"));
}

TEST_F(TemplateBodyTest, PrinterChangeWritesOnlyThePrinter)
{
    win.t().printer = "Zebra ZD220";
    win.t().mode = "tspl";
    build({ { "Office" }, "" });
    printer->setCurrentIndex(0); // the placeholder
    EXPECT_EQ(win.calls, QStringList { "set_template_attr printer \"\"" });
    EXPECT_EQ(win.t().mode, "tspl");
    // Choosing another printer renews only the caption of the automatic entry. The route's own
    // selection stays at tspl, and renewing that text must not produce a second call to the
    // window.
    EXPECT_EQ(route->itemText(0), u8("אוטומטי · Driver (CUPS)"));
    EXPECT_EQ(route->currentData().toString(), "tspl");
    EXPECT_FALSE(panel._building);

    win.calls.clear();
    // The entries are the placeholder, Office and the not-connected printer, so 2 is the last one.
    // The suffix belongs to the shown text only and must not reach the template.
    printer->setCurrentIndex(2); // the not-connected entry stays and stores the bare name
    EXPECT_EQ(win.calls, QStringList { "set_template_attr printer \"Zebra ZD220\"" });
    EXPECT_EQ(route->itemText(0), u8("אוטומטי · RAW · ZPL"));

    win.calls.clear();
    route->setCurrentIndex(1);
    EXPECT_EQ(win.calls, QStringList { "set_template_attr mode \"driver\"" });
    EXPECT_EQ(win.t().printer, "Zebra ZD220");
}

TEST_F(TemplateBodyTest, RenameAndButtons)
{
    build();
    auto* name = field_of<QLineEdit>(panel.body(), u8("שם"));
    ASSERT_NE(name, nullptr);
    name->setText(u8("  מחירים  "));
    // setText does not emit editingFinished, so the signal is raised by hand. The two blanks on
    // either side are trimmed; the single space in the expected string separates the id from the
    // name.
    emit name->editingFinished();
    EXPECT_EQ(win.calls, QStringList { "rename_template " + win.t().id + u8(" מחירים") });

    win.calls.clear();
    with_text<QPushButton>(panel.body(), u8("שנה גודל…"))->click();
    with_text<QPushButton>(panel.body(), u8("התאם עיצוב"))->click();
    // with_text compares the whole text, so the two leading blanks of this button's caption are
    // part of the match.
    with_text<QPushButton>(panel.body(), u8("  הדפסת בדיקה"))->click();
    with_text<QPushButton>(panel.body(), u8("הדפס מדבקות כיול"))->click();
    with_text<QPushButton>(panel.body(), u8("כייל חיישן"))->click();
    EXPECT_EQ(win.calls,
        (QStringList { "resize_template", "fit_safe", "test_print", "calibration_print", "sensor_calibrate" }));
}

TEST_F(TemplateBodyTest, ResolutionEntriesAndStoredValueKept)
{
    win.t().dpi = 600;
    build();
    auto* dpi = field_of<QComboBox>(panel.body(), u8("רזולוציה"));
    ASSERT_NE(dpi, nullptr);
    // No entry exists for 600, so the box falls back to showing 300 while the template keeps 600.
    // A write happens only when the user picks an entry, as index 0 does with 203.
    EXPECT_EQ(dpi->currentText(), u8("300 DPI (12 נק'/מ\"מ)"));
    EXPECT_EQ(win.t().dpi, 600);
    dpi->setCurrentIndex(0);
    EXPECT_EQ(win.calls, QStringList { "set_template_attr dpi 203" });
}

TEST_F(TemplateBodyTest, StockNoteFollowsAResolutionChangeWithNothingSelected)
{
    Template& t = win.t();
    t.columns = 2;
    t.width = 52.75;
    t.col_gap = 3.0;
    build();
    ASSERT_TRUE(panel.stock_info);
    EXPECT_FALSE(panel.stock_info->text().startsWith(u8("⚠")));
    // The same stock passes against a limit of 108 and warns against 105.6. Only the resolution
    // changes in between, so the note must be recomputed on that edit although no stock field was
    // touched.
    EXPECT_TRUE(panel.stock_info->text().contains(u8(" מתוך 108 ")));

    auto* dpi = field_of<QComboBox>(panel.body(), u8("רזולוציה"));
    dpi->setCurrentIndex(1);
    EXPECT_TRUE(panel.stock_info->text().startsWith(u8("⚠ ")));
    EXPECT_TRUE(panel.stock_info->text().contains(u8(" מתוך 105.6 ")));
    EXPECT_TRUE(panel.stock_info->styleSheet().contains(theme::DANGER));
}

TEST_F(TemplateBodyTest, StockEditsGoThroughTheWindowAndRenewNoteAndDiagram)
{
    Template& t = win.t();
    t.columns = 2;
    t.width = 50;
    build();
    auto* columns = field_of<QSpinBox>(panel.body(), u8("לרוחב"));
    ASSERT_NE(columns, nullptr);
    // Two labels of 50 with one gap of 3 give 103. Three labels have two gaps, 150 + 6 = 156,
    // which is more than the printable width and turns the note into a warning.
    EXPECT_TRUE(panel.stock_info->text().contains(u8("שורה: 103 ")));
    columns->setValue(3);
    EXPECT_EQ(win.calls, QStringList { "set_stock_attr columns 3" });
    EXPECT_TRUE(panel.stock_info->text().startsWith(u8("⚠ שורה: 156 ")));

    win.calls.clear();
    field_of<QComboBox>(panel.body(), u8("חיישן"))->setCurrentIndex(1);
    field_of<QComboBox>(panel.body(), u8("סדר מילוי"))->setCurrentIndex(1);
    EXPECT_EQ(win.calls, (QStringList { "set_stock_attr media \"mark\"", "set_stock_attr fill_order \"ltr\"" }));
}

// How wide a box's text is when nothing cuts it: the same kind of box, as wide as it likes.
int unclipped_text_width(double value)
{
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    auto* spin = mm_spin(0, 30, 0.5, 1);
    spin->setValue(value);
    // 240 pixels leave spare room on both sides of the text, so the measured ink is its full width
    // and can serve as the reference for the boxes in the panel.
    spin->setFixedWidth(240);
    spin->setFocusPolicy(Qt::NoFocus); // no text cursor among the ink
    column->addWidget(spin);
    holder.show();
    QApplication::processEvents();
    const QLineEdit* editor = spin->findChild<QLineEdit*>();
    return ink_span(spin->grab().toImage(), editor->geometry()).width();
}

TEST_F(TemplateBodyTest, MillimetreBoxesShowTheirWholeTextAtTheNarrowestPanel)
{
    // The widest texts these boxes can show, in the window's narrowest panel with its scroll bar.
    Template& t = win.t();
    t.safe_margin = 10;
    t.col_gap = 30;
    t.side_margin = 30;
    t.row_gap = 30;
    ProgramLooks looks;
    build();
    panel.resize(290, 600);
    panel.show();
    QApplication::processEvents();
    // The scroll bar takes width from the body. Without it the boxes would be wider than in the
    // case this test is about, and a pass would prove little.
    ASSERT_TRUE(panel.verticalScrollBar()->isVisible());
    EXPECT_LE(panel.width(), 320) << "the pane opens at 320 pixels and must still fit there";

    const struct {
        const char* caption;
        double value;
    } boxes[] = {
        /* 0 */ { "שוליים בטוחים", 10 },
        /* 1 */ { "רווח ביניהן", 30 },
        /* 2 */ { "שוליים", 30 },
        /* 3 */ { "בין שורות", 30 },
    };
    for (const auto& box : boxes) {
        auto* spin = field_of<QDoubleSpinBox>(panel.body(), u8(box.caption));
        ASSERT_NE(spin, nullptr) << box.caption;
        const QLineEdit* editor = spin->findChild<QLineEdit*>();
        const InkSpan shown = ink_span(spin->grab().toImage(), editor->geometry());
        // A cut text loses the columns of its last glyph: the right-hand letter of the suffix.
        EXPECT_NEAR(shown.width(), unclipped_text_width(box.value), 1) << box.caption << " " << spin->width() << " px";
        // Ink that reaches the editor's edge may have been cut there, so a gap of more than a
        // pixel is required in addition to the matching width.
        EXPECT_LT(shown.last, editor->geometry().right() - 1) << box.caption;
    }
}

// The user's path: the note turns into a warning while the panel is on screen at its opening width;
// then the narrowest panel. Qt once drew such a wrapped right-to-left note a space left of where it
// broke its lines, so a line that filled the label lost its last letters at the left edge.
TEST_F(TemplateBodyTest, TooWideNoteShowsWholeInTheNarrowestAndTheOpeningPanel)
{
    Template& t = win.t();
    t.width = 50;
    ProgramLooks looks;
    build();
    panel.resize(320, 600);
    panel.show();
    QApplication::processEvents();
    field_of<QComboBox>(panel.body(), u8("רזולוציה"))->setCurrentIndex(1);
    field_of<QSpinBox>(panel.body(), u8("לרוחב"))->setValue(2);
    // Two labels of 50 and a gap of 8.5 make 108.5, above the 105.6 that applies at the resolution
    // chosen two lines earlier. The edits reach the template through the fake window, so
    // stock_note can compute the expected text from it.
    field_of<QDoubleSpinBox>(panel.body(), u8("רווח ביניהן"))->setValue(8.5);
    const StockNote note = stock_note(t);
    ASSERT_TRUE(note.too_wide);
    const QString dir = screenshot_dir();
    for (const int width : { 320, panel.minimumWidth() }) {
        panel.resize(width, 600);
        QApplication::processEvents();
        // The note may lie below the fold, and grab() only paints what is scrolled into view. The
        // events after the scroll let the new position take effect before the picture is taken.
        panel.ensureWidgetVisible(panel.stock_info, 0, 0);
        QApplication::processEvents();
        ASSERT_TRUE(panel.verticalScrollBar()->isVisible()) << width;
        const QImage shot = panel.grab().toImage();
        if (!dir.isEmpty()) shot.save(dir + QStringLiteral("/too_wide_note_%1.png").arg(width));

        const QLabel& label = *panel.stock_info;
        // Both rectangles are in the panel's coordinates, the same as the grabbed picture, so they
        // can be compared with each other and used to find the note in it.
        const QRect seen(panel.viewport()->mapTo(&panel, QPoint(0, 0)), panel.viewport()->size());
        const QRect shown(label.mapTo(&panel, QPoint(0, 0)), label.size());
        ASSERT_TRUE(seen.contains(shown)) << width << " px: the note lies outside the panel's view";
        const NoteLines lines = note_lines(shot, seen, shown.topLeft(), label, note.text);
        // At least two lines means the note really wraps at this width; a single line would not
        // exercise the place where letters could be lost.
        ASSERT_GE(lines.lines.size(), 2u) << width;
        EXPECT_GE(label.contentsRect().height(), lines.text_height)
            << width << " px: the note is cut at its bottom";
        // A line cut at the note's edge loses the columns of its last letters.
        for (const NoteLine& line : lines.lines) {
            EXPECT_NEAR(line.shown_width(), line.whole_width, 1)
                << width << " px, the line \"" << line.text.toStdString() << "\" is cut";
        }
    }
}

TEST_F(TemplateBodyTest, CalibrationBlockStartsClosed)
{
    build();
    auto* block = panel.body()->findChild<Collapsible*>();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->btn->text(), u8("כיול הדפסה (מתקדם)"));
    // The panel is never shown in this test, so isVisible() would be false for an open block too.
    // isVisibleTo asks whether the content would show if the block did.
    EXPECT_FALSE(block->content->isVisibleTo(block));
    EXPECT_EQ(panel.lay->indexOf(block), panel.lay->count() - 2); // last before the stretch
    auto* rotate = with_text<QCheckBox>(panel.body(), u8("סובב 180° (מדבקה יוצאת הפוכה)"));
    rotate->setChecked(true);
    EXPECT_EQ(win.calls, QStringList { "set_template_attr rotate180 true" });
}

TEST_F(TemplateBodyTest, TypedValueInAFocusedEditorIsCommittedBeforeTheBodyGoes)
{
    build();
    panel.resize(290, 800);
    panel.show();
    QApplication::setActiveWindow(&panel);
    // Keyboard focus needs an active window. Without it the editors would not gain and lose focus
    // as they do for a user, and the commit under test hangs on exactly that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));

    auto* safe = field_of<QDoubleSpinBox>(panel.body(), u8("שוליים בטוחים"));
    ASSERT_NE(safe, nullptr);
    safe->setFocus();
    // Selecting everything first makes the typed digit replace the old value instead of being
    // inserted into it.
    QTest::keyClick(safe, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(safe, "4");
    EXPECT_TRUE(win.calls.isEmpty()); // not tracked while typing
    panel.show_for(win.template_, {}); // the window rebuilds before the user confirmed
    EXPECT_TRUE(win.calls.contains("set_template_attr safe_margin 4.0")) << win.calls.join("\n").toStdString();

    win.calls.clear();
    // The rebuild made new widgets, so the name field is looked up in the new body; the pointer to
    // the margin box is stale by now.
    auto* name = field_of<QLineEdit>(panel.body(), u8("שם"));
    ASSERT_TRUE(name->isVisible()); // at once, not a turn of the event loop later
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, "Deli");
    panel.show_for(win.template_, {});
    EXPECT_TRUE(win.calls.contains("rename_template " + win.t().id + " Deli")) << win.calls.join("\n").toStdString();

    const auto el = std::make_shared<Element>(Element { .type = "rect" });
    win.t().elements.push_back(el);
    panel.show_for(win.template_, { el });
    // Cleared after the element's body is up, so what is found below comes from the typed value
    // alone.
    win.calls.clear();
    auto* x = field_of<QDoubleSpinBox>(panel.body(), "X");
    x->setFocus();
    QTest::keyClick(x, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(x, "7.5");
    panel.show_for(win.template_, {});
    // The value has to land in the element that was shown while typing, although the panel is
    // already on its way to the template body, where nothing is selected.
    EXPECT_EQ(el->x.value(), 7.5);
    EXPECT_TRUE(win.calls.contains("elements_edited geo:" + el->id + ":x"));
}

} // namespace
} // namespace orvanta::testing
