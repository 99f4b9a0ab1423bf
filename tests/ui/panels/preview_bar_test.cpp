/*
 * Drives a shown PreviewBar with clicks and typed keys and checks its row number, mode, texts,
 * problem menu, folding and signals. The bar holds a list of sheet row numbers and an index into
 * it: the row box shows the number, while row_changed carries the index. Calls such as set_rows,
 * set_index and set_mode are expected to change the bar silently, and only what the user does is
 * expected to send signals, which the Spies totals check. The fixture puts the program's look in
 * place before the bar is made and removes it after the bar is gone.
 */
#include "ui/panels/preview_bar.h"

#include "tests/ui/panels/panel_test_support.h"
#include "ui/theme/icons.h"
#include "ui/widgets/widgets.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <malloc.h>
#include <memory>

namespace orvanta {
namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// One spy for each signal the tests follow, counting from construction on. A test that compares
// total() with its own sum also proves that no other of these signals was sent.
struct Spies {
    explicit Spies(PreviewBar& bar)
        : mode(&bar, &PreviewBar::mode_changed)
        , row(&bar, &PreviewBar::row_changed)
        , search(&bar, &PreviewBar::search)
        , tokens(&bar, &PreviewBar::tokens_toggled)
        , thermal(&bar, &PreviewBar::thermal_toggled)
        , zoom_in(&bar, &PreviewBar::zoom_in)
        , zoom_out(&bar, &PreviewBar::zoom_out)
        , zoom_fit(&bar, &PreviewBar::zoom_fit)
        , warning(&bar, &PreviewBar::warning_clicked)
    {
    }
    int total() const
    {
        return mode.count() + row.count() + search.count() + tokens.count() + thermal.count()
            + zoom_in.count() + zoom_out.count() + zoom_fit.count() + warning.count();
    }
    // The arguments of row_changed in the order they were sent. They are indexes into the rows
    // given to set_rows, not sheet row numbers.
    std::vector<int> rows() const
    {
        std::vector<int> out;
        for (const auto& args : row)
            out.push_back(args.at(0).toInt());
        return out;
    }

    QSignalSpy mode, row, search, tokens, thermal, zoom_in, zoom_out, zoom_fit, warning;
};

class PreviewBarTest : public testing::ProgramLook {
protected:
    void SetUp() override
    {
        // The direction and the style sheet come first, so the bar is laid out with them from the
        // start.
        ProgramLook::SetUp();
        bar = std::make_unique<PreviewBar>();
        // Wide enough for the tests that click the controls or measure their order; the folding
        // test sets widths of its own.
        bar->resize(1400, 44);
        bar->show();
    }
    void TearDown() override
    {
        // Destroyed before the base class clears the style sheet, so no live bar is restyled.
        bar.reset();
        ProgramLook::TearDown();
    }

    // Rows 2, 3, 7 and 8 of a sheet (row 1 the header, 4 to 6 skipped), shown in data mode.
    void data_rows()
    {
        // Index 0 is row 2, 1 is row 3, 2 is row 7 and 3 is row 8. The rows come before the mode
        // because the data button is disabled while there are none.
        bar->set_rows({ 2, 3, 7, 8 });
        bar->set_mode("data");
    }
    // Types a row number and commits it with Enter.
    void type_row(int number)
    {
        QLineEdit* edit = bar->row->findChild<QLineEdit*>();
        // Selects the old number so that the typed digits replace it and are not added to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::number(number));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Used for the zoom buttons, which the tests reach only by tooltip. The whole tooltip has to
    // match, and null is returned when none does.
    QToolButton* tool_with_tip(const char* tip) const
    {
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->toolTip() == u8(tip)) return button;
        return nullptr;
    }
    // Besides answering, this checks that the five row controls are shown or hidden together.
    // isVisibleTo leaves out whether the bar itself is on screen, so only the controls' own state
    // counts.
    bool nav_shown() const
    {
        const QWidget* controls[] = { bar->btn_prev, bar->row, bar->of, bar->btn_next, bar->find };
        const bool first = controls[0]->isVisibleTo(bar.get());
        for (const QWidget* control : controls)
            EXPECT_EQ(control->isVisibleTo(bar.get()), first);
        return first;
    }

    std::unique_ptr<PreviewBar> bar;
};

TEST_F(PreviewBarTest, StartsInSampleModeWithoutRowsOrProblems)
{
    EXPECT_EQ(bar->seg->value(), u8("sample"));
    EXPECT_FALSE(bar->seg->button("data")->isEnabled());
    EXPECT_EQ(bar->idx, 0);
    // With no rows the box has a range of 1 to 1, so it still holds a valid number while the index
    // is 0.
    EXPECT_EQ(bar->row->minimum(), 1);
    EXPECT_EQ(bar->row->maximum(), 1);
    EXPECT_EQ(bar->row->value(), 1);
    EXPECT_EQ(bar->row->prefix(), u8("שורה "));
    // With keyboard tracking off, the spin box does not announce a half-typed number;
    // TypingCommitsOnlyOnEnter relies on that.
    EXPECT_FALSE(bar->row->keyboardTracking());
    // The box with its number stays left to right although the bar around it runs right to left.
    EXPECT_EQ(bar->row->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(bar->of->text(), u8("באקסל · 0 שורות נתונים"));
    EXPECT_FALSE(nav_shown());
    EXPECT_TRUE(bar->summary->isVisibleTo(bar.get()));
    EXPECT_EQ(bar->summary->text(), QString());
    EXPECT_FALSE(bar->tok->isChecked());
    EXPECT_FALSE(bar->th->isChecked());
    EXPECT_EQ(bar->warn->text(), u8("אין בעיות"));
    EXPECT_EQ(bar->warn->menu(), nullptr);
    EXPECT_EQ(bar->zoom_lbl->text(), u8("100%"));
    EXPECT_EQ(bar->find->placeholderText(), u8("חיפוש בנתונים…"));
}

TEST_F(PreviewBarTest, TypedRowNumbersFindTheirRowAcrossGaps)
{
    data_rows();
    Spies spies(*bar);
    // The range runs from the first row number to the last and includes the gap, so 4, 5 and 6 can
    // be typed and have to be resolved afterwards.
    EXPECT_EQ(bar->row->minimum(), 2);
    EXPECT_EQ(bar->row->maximum(), 8);
    // For a typed 5 the rows are 2, 3, 7, 8: the first one not below it is 7, at index 2, and the
    // box corrects itself to 7.
    struct Case {
        int typed;
        int index;
        int shown;
    } cases[] = {
        /* 0 in the gap: the next row */ { 5, 2, 7 },
        /* 1 */ { 8, 3, 8 },
        /* 2 */ { 3, 1, 3 },
        /* 3 */ { 2, 0, 2 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int before = spies.row.count();
        type_row(cases[i].typed);
        // Exactly one signal for each entry, also in case 0, where the box changes a second time
        // from 5 to 7.
        ASSERT_EQ(spies.row.count(), before + 1) << "case " << i;
        EXPECT_EQ(spies.row.last().at(0).toInt(), cases[i].index) << "case " << i;
        EXPECT_EQ(bar->idx, cases[i].index) << "case " << i;
        EXPECT_EQ(bar->row->value(), cases[i].shown) << "case " << i;
    }
    EXPECT_EQ(spies.total(), spies.row.count());
}

TEST_F(PreviewBarTest, TypingCommitsOnlyOnEnter)
{
    data_rows();
    Spies spies(*bar);
    QLineEdit* edit = bar->row->findChild<QLineEdit*>();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, u8("7"));
    EXPECT_EQ(spies.row.count(), 0);
    QTest::keyClick(edit, Qt::Key_Return);
    // Row 7 is sent as its index, 2.
    EXPECT_EQ(spies.rows(), std::vector<int> { 2 });
}

TEST_F(PreviewBarTest, StepsClampAndAlwaysReport)
{
    data_rows();
    Spies spies(*bar);
    // The spin box's down arrow from row 7 asks for 6, which resolves to row 7 again.
    bar->set_index(2);
    // The key goes to the line edit inside the spin box, as it would with the cursor in the
    // number.
    QTest::keyClick(bar->row->findChild<QLineEdit*>(), Qt::Key_Down);
    EXPECT_EQ(bar->row->value(), 7);
    QTest::mouseClick(bar->btn_prev, Qt::LeftButton);
    EXPECT_EQ(bar->row->value(), 3);
    QTest::mouseClick(bar->btn_prev, Qt::LeftButton);
    QTest::mouseClick(bar->btn_prev, Qt::LeftButton); // at the first row: stays, still reported
    EXPECT_EQ(bar->row->value(), 2);
    bar->set_index(3);
    QTest::mouseClick(bar->btn_next, Qt::LeftButton); // at the last row
    EXPECT_EQ(bar->row->value(), 8);
    // The arrow key resolves back to index 2, three steps back give 1, 0 and 0 again, and the step
    // forward at the end gives 3. The two set_index calls add nothing to the list.
    EXPECT_EQ(spies.rows(), (std::vector<int> { 2, 1, 0, 0, 3 }));
    EXPECT_EQ(spies.total(), 5);
}

TEST_F(PreviewBarTest, RefillsKeepTheIndexWithinTheRowsSilently)
{
    Spies spies(*bar);
    struct Case {
        std::vector<int> rows;
        int set_index; // before set_rows
        int idx;
        int shown; // spin box value
        int min, max;
        const char* note;
    } cases[] = {
        /* 0 the index beyond three rows becomes the last */ {
            { 2, 3, 4 }, 10, 2, 4, 2, 4, "באקסל · 3 שורות נתונים" },
        /* 1 an index that still exists stays */ { { 2, 3, 4, 9 }, 1, 1, 3, 2, 9, "באקסל · 4 שורות נתונים" },
        /* 2 one row numbered 2 */ { { 2 }, 0, 0, 2, 2, 2, "באקסל · 1 שורות נתונים" },
        /* 3 no rows */ { {}, 3, 0, 1, 1, 1, "באקסל · 0 שורות נתונים" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Twelve rows, indexes 0 to 11, are put back before each case, so that every set_index
        // below is in range and only the refill can move it.
        bar->set_rows({ 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 });
        bar->set_index(cases[i].set_index);
        bar->set_rows(cases[i].rows);
        // In case 0 index 10 no longer exists among three rows and becomes 2, which is row 4. With
        // no rows at all the index is 0 and the box shows 1.
        EXPECT_EQ(bar->idx, cases[i].idx) << "case " << i;
        EXPECT_EQ(bar->row->value(), cases[i].shown) << "case " << i;
        EXPECT_EQ(bar->row->minimum(), cases[i].min) << "case " << i;
        EXPECT_EQ(bar->row->maximum(), cases[i].max) << "case " << i;
        EXPECT_EQ(bar->of->text(), u8(cases[i].note)) << "case " << i;
    }

    // The thousands get commas.
    std::vector<int> many(20345);
    // The numbers start at 2, so 20,345 rows end at 20,346.
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = int(i) + 2;
    bar->set_rows(many);
    EXPECT_EQ(bar->of->text(), u8("באקסל · 20,345 שורות נתונים"));
    EXPECT_EQ(bar->row->maximum(), 20346);
    // An index moved by a refill is not reported either.
    EXPECT_EQ(spies.total(), 0);
}

TEST_F(PreviewBarTest, SetIndexOutsideTheRowsTakesTheNearestRow)
{
    data_rows();
    Spies spies(*bar);
    // 10 is past the four rows and becomes the last index, -3 becomes the first, and 2 stays as it
    // is.
    struct Case {
        int index;
        int idx;
        int shown;
    } cases[] = { /* 0 */ { 10, 3, 8 }, /* 1 */ { -3, 0, 2 }, /* 2 */ { 2, 2, 7 } };
    for (size_t i = 0; i < std::size(cases); ++i) {
        bar->set_index(cases[i].index);
        EXPECT_EQ(bar->idx, cases[i].idx) << "case " << i;
        EXPECT_EQ(bar->row->value(), cases[i].shown) << "case " << i;
    }
    // The next step goes on from the clamped row.
    bar->set_index(99);
    QTest::mouseClick(bar->btn_prev, Qt::LeftButton);
    // One step back from 99 lands on index 2 because the stored index is already 3. Had 99 been
    // kept, the step would start from there.
    EXPECT_EQ(spies.rows(), std::vector<int> { 2 });
}

TEST_F(PreviewBarTest, ModesSwitchByClickOrSilentlyByTheWindow)
{
    Spies spies(*bar);
    bar->set_rows({ 2, 3 });
    EXPECT_TRUE(bar->seg->button("data")->isEnabled());
    bar->set_mode("data");
    EXPECT_TRUE(nav_shown());
    // An unknown mode is ignored and the current one stays.
    bar->set_mode("other");
    EXPECT_EQ(bar->seg->value(), u8("data"));
    EXPECT_EQ(spies.total(), 0);

    // A click reports and changes nothing else until the window calls back.
    QTest::mouseClick(bar->seg->button("sample"), Qt::LeftButton);
    ASSERT_EQ(spies.mode.count(), 1);
    EXPECT_EQ(spies.mode.at(0).at(0).toString(), u8("sample"));
    EXPECT_TRUE(nav_shown());
    // Plays the part of the window's answer. The click has already moved the switch to sample, and
    // this call brings the row controls in line with it.
    bar->_update_nav();
    EXPECT_FALSE(nav_shown());
    // Clicking the mode that is already chosen is reported again.
    QTest::mouseClick(bar->seg->button("sample"), Qt::LeftButton);
    EXPECT_EQ(spies.mode.count(), 2);

    // No rows while in data mode: back to sample, data disabled, controls hidden, nothing said.
    bar->set_mode("data");
    bar->set_rows({});
    EXPECT_EQ(bar->seg->value(), u8("sample"));
    EXPECT_FALSE(bar->seg->button("data")->isEnabled());
    EXPECT_FALSE(nav_shown());
    // The button is disabled by now, so the click must leave the count at 2.
    QTest::mouseClick(bar->seg->button("data"), Qt::LeftButton);
    EXPECT_EQ(spies.mode.count(), 2);
    EXPECT_EQ(spies.total(), 2);
}

TEST_F(PreviewBarTest, SearchTogglesAndZoomButtonsReport)
{
    data_rows();
    Spies spies(*bar);
    // Enter in an empty field is a search too and sends an empty text.
    QTest::keyClick(bar->find, Qt::Key_Return);
    testing::type_text(bar->find, u8("  חלב "));
    QTest::keyClick(bar->find, Qt::Key_Return);
    ASSERT_EQ(spies.search.count(), 2);
    EXPECT_EQ(spies.search.at(0).at(0).toString(), QString());
    // The blanks around the word are sent as typed, and the field keeps them.
    EXPECT_EQ(spies.search.at(1).at(0).toString(), u8("  חלב "));
    EXPECT_EQ(bar->find->text(), u8("  חלב "));

    QTest::mouseClick(bar->tok, Qt::LeftButton);
    QTest::mouseClick(bar->th, Qt::LeftButton);
    QTest::mouseClick(bar->th, Qt::LeftButton);
    ASSERT_EQ(spies.tokens.count(), 1);
    // The toggles send their new state, so two clicks on the same one send true and then false.
    EXPECT_TRUE(spies.tokens.at(0).at(0).toBool());
    ASSERT_EQ(spies.thermal.count(), 2);
    EXPECT_TRUE(spies.thermal.at(0).at(0).toBool());
    EXPECT_FALSE(spies.thermal.at(1).at(0).toBool());

    QTest::mouseClick(tool_with_tip("הקטן (Ctrl+גלגלת)"), Qt::LeftButton);
    QTest::mouseClick(tool_with_tip("הגדל (Ctrl+גלגלת)"), Qt::LeftButton);
    QTest::mouseClick(tool_with_tip("הגדל (Ctrl+גלגלת)"), Qt::LeftButton);
    QTest::mouseClick(tool_with_tip("התאם לחלון (Ctrl+0)"), Qt::LeftButton);
    EXPECT_EQ(spies.zoom_out.count(), 1);
    EXPECT_EQ(spies.zoom_in.count(), 2);
    EXPECT_EQ(spies.zoom_fit.count(), 1);
    // Two searches, one tokens toggle, two thermal toggles, one zoom out, two zoom in and one fit
    // make nine.
    EXPECT_EQ(spies.total(), 9);
}

TEST_F(PreviewBarTest, SummaryKeepsItsEndWithinItsWidth)
{
    const QString long_text
        = u8("שורה 1234 · ") + QString(u8("חלב תנובה 3% בקרטון ")).repeated(8) + u8("סוף");
    // Short and empty texts have to come through unchanged; only the long one may be cut.
    struct Case {
        QString text;
        bool elided;
    } cases[]
        = { /* 0 */ { u8("חלב 3%"), false }, /* 1 */ { long_text, true }, /* 2 */ { QString(), false } };
    for (size_t i = 0; i < std::size(cases); ++i) {
        bar->set_summary(cases[i].text);
        const QString shown = bar->summary->text();
        EXPECT_EQ(bar->summary->toolTip(), cases[i].text) << "case " << i;
        // The shown text may take 240 pixels at most, whatever the length of the whole.
        EXPECT_LE(bar->summary->fontMetrics().horizontalAdvance(shown), 240) << "case " << i;
        if (cases[i].elided) {
            EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << "case " << i;
            // The cut is at the front, so what follows the ellipsis has to be the exact end of the
            // whole text.
            EXPECT_TRUE(cases[i].text.endsWith(shown.mid(1))) << "case " << i;
        } else {
            EXPECT_EQ(shown, cases[i].text) << "case " << i;
        }
    }
}

// The tooltip `w` shows when the pointer rests on it.
QString tooltip_shown(QWidget* w)
{
    // Sends the tooltip event directly, so the test need not wait for a resting pointer. The event
    // carries the same point in the widget's and in the screen's coordinates.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w, &help);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

// Narrowing the bar from more than a large window's width to the least it takes: the texts are cut and
// the views fold to their icons, then the record and then the row count note fold away whole. A text shows at
// least a few letters (its whole text in its tooltip), and a text folded away is told by the row
// number's tooltip; nothing in the bar is squeezed below what it asks for.
TEST_F(PreviewBarTest, TextsShowAFewLettersOrFoldAwayWhole)
{
    data_rows();
    bar->set_summary(u8("גבינה בולגרית 5% מעדניית השוק"));
    // Inside a window, as in the program: a window of its own would not go below the bar's minimum.
    QWidget window;
    bar->setParent(&window);
    // Runs before `window` is destroyed, since it was declared later. Without it the window would
    // delete the bar as its child, and the fixture's unique_ptr would delete it a second time.
    const auto give_back = qScopeGuard([&] { bar->setParent(nullptr); });
    window.resize(2000, 44);
    window.show();
    // Changing a widget's parent hides it, so it has to be shown again.
    bar->show();
    const auto lay_out = [&](int width) {
        bar->resize(width, 44);
        // Several rounds, because folding a text changes the sizes asked for and can call for
        // another layout.
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    };
    // The least width is read after squeezing the bar, when both texts are folded and no longer
    // add to it.
    lay_out(300);
    const int least = bar->minimumSizeHint().width();
    ASSERT_LT(least, 1250);
    ASSERT_TRUE(bar->of->folded() && bar->summary->folded());
    // The order matters below: shown[0] is the row count note and shown[1] the record.
    const ElidedLabel* texts[] = { bar->of, bar->summary };
    bool seen_names = false, seen_cut = false, seen_record_away = false, seen_both_away = false;
    for (int width = 1800; width >= least; width -= 5) {
        lay_out(width);
        const std::string at = "at " + std::to_string(width) + " px";
        std::vector<bool> shown;
        for (const ElidedLabel* text : texts) {
            const QString whole = text->whole_text();
            const QString visible = text->shown_text();
            shown.push_back(!visible.isEmpty());
            EXPECT_EQ(text->toolTip(), whole) << at;
            if (visible.isEmpty()) {
                EXPECT_LE(text->width(), 0) << at << ": a folded text keeps room";
                // A text with no room left has to be readable in full from the row box's tooltip.
                EXPECT_TRUE(tooltip_shown(bar->row).contains(whole)) << at << ": " << whole.toStdString();
            } else if (visible != whole) {
                seen_cut = true;
                const QChar ellipsis(0x2026);
                // Either end is accepted because the summary is cut at its start and another label
                // may be cut at its end.
                EXPECT_TRUE(visible.startsWith(ellipsis) || visible.endsWith(ellipsis)) << at;
                // The 1 taken off is the ellipsis itself, which does not count as a letter.
                EXPECT_GE(visible.size() - 1, ElidedLabel::FEW_LETTERS)
                    << at << ": \"" << visible.toStdString() << "\" squeezed";
            }
        }
        // The record folds before the note, and the names before either.
        EXPECT_TRUE(shown[0] || !shown[1]) << at;
        if (bar->tok->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
            seen_names = true;
            // As long as the two views still show their names, both texts must be there as well.
            EXPECT_TRUE(shown[0] && shown[1]) << at;
        }
        seen_record_away |= shown[0] && !shown[1];
        seen_both_away |= !shown[0] && !shown[1];
        for (const QWidget* w : bar->findChildren<QWidget*>()) {
            // Only the widgets the bar and its row group lay out themselves. Deeper ones, such as
            // the line edit inside the spin box, are sized by their own parent.
            if (w->isVisible() && (w->parentWidget() == bar.get() || w->parentWidget() == bar->nav)) {
                EXPECT_GE(w->width(), w->minimumSizeHint().width())
                    << at << ": " << w->metaObject()->className();
            }
        }
    }
    // These four show that the sweep really passed through every stage; without them the checks
    // inside the branches could pass by never running.
    EXPECT_TRUE(seen_names);
    EXPECT_TRUE(seen_cut);
    EXPECT_TRUE(seen_record_away);
    EXPECT_TRUE(seen_both_away);
    // Widened again, everything comes back.
    lay_out(1800);
    EXPECT_EQ(bar->tok->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    for (const ElidedLabel* text : texts)
        EXPECT_EQ(text->shown_text(), text->whole_text());
    // With nothing folded, the row box shows its plain tooltip again.
    EXPECT_EQ(tooltip_shown(bar->row), bar->row->toolTip());
}

TEST_F(PreviewBarTest, ProblemsButtonCountsPairsAndListsThem)
{
    Spies spies(*bar);
    // Problems are counted one by one, not by element, so two about e1 read as 2. Case 2 mixes a
    // missing element id with an empty one.
    struct Case {
        std::vector<RenderWarning> warnings;
        const char* text;
    } cases[] = {
        /* 0 */ { { { u8("e1"), u8("הטקסט חורג מהמסגרת") } }, "1 בעיה" },
        /* 1 two about one element */
        { { { u8("e1"), u8("הטקסט חורג מהמסגרת") }, { u8("e1"), u8("קרוב לקצה") } }, "2 בעיות" },
        /* 2 one about the whole label, with "&" in its message */
        { { { std::nullopt, u8("שדה \"A&B\" חסר") }, { u8("e2"), u8("ברקוד לא תקין") }, { u8(""), u8("x") } },
            "3 בעיות" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        bar->set_warnings(cases[i].warnings);
        EXPECT_EQ(bar->warn->text(), u8(cases[i].text)) << "case " << i;
        QMenu* menu = bar->warn->menu();
        ASSERT_NE(menu, nullptr) << "case " << i;
        const QList<QAction*> entries = menu->actions();
        ASSERT_EQ(entries.size(), qsizetype(cases[i].warnings.size())) << "case " << i;
        for (size_t e = 0; e < cases[i].warnings.size(); ++e) {
            const RenderWarning& w = cases[i].warnings[e];
            QString message = w.message;
            // A single "&" in a menu entry marks a shortcut key, so it has to be doubled to be
            // seen. replace edits in place, hence the copy in `message`.
            EXPECT_EQ(entries[qsizetype(e)]->text(), message.replace(u8("&"), u8("&&"))) << "case " << i;
            entries[qsizetype(e)]->trigger();
            ASSERT_GT(spies.warning.count(), 0);
            // The signal carries an optional, which keeps a problem of the whole label (no id)
            // apart from one whose id is an empty text.
            const auto sent = spies.warning.last().at(0).value<std::optional<QString>>();
            EXPECT_EQ(sent, w.element_id) << "case " << i << " entry " << e;
        }
    }
    EXPECT_EQ(spies.total(), 1 + 2 + 3);

    // The amber pill without its arrow while there are problems, then green with no menu.
    EXPECT_EQ(bar->warn->styleSheet(),
        u8("QToolButton#Status { background: #FFF4E0; color: #D97706; }QToolButton#Status::menu-indicator { "
           "image: "
           "none; }"));
    QImage shown = bar->warn->grab().toImage();
    // The flat background is matched closely, within 6, while the text colour gets 30 because its
    // edges are smoothed.
    EXPECT_GT(testing::count_near(shown, shown.rect(), QColor(theme::WARN_SOFT), 6), 50);
    EXPECT_GT(testing::count_near(shown, shown.rect(), QColor(theme::WARN), 30), 10);
    bar->set_warnings({});
    EXPECT_EQ(bar->warn->text(), u8("אין בעיות"));
    EXPECT_EQ(bar->warn->menu(), nullptr);
    EXPECT_EQ(bar->warn->styleSheet(), u8("QToolButton#Status { background: #EAF7EE; color: #15803D; }"));
    shown = bar->warn->grab().toImage();
    EXPECT_GT(testing::count_near(shown, shown.rect(), QColor(theme::OK_SOFT), 6), 50);
    EXPECT_GT(testing::count_near(shown, shown.rect(), QColor(theme::OK), 30), 10);
    EXPECT_EQ(testing::count_near(shown, shown.rect(), QColor(theme::WARN), 30), 0);
}

TEST_F(PreviewBarTest, RefreshesReuseOneMenuAndFreeTheOldEntries)
{
    const std::vector<RenderWarning> three { { u8("a"), u8("1") }, { u8("b"), u8("2") },
        { std::nullopt, u8("3") } };
    bar->set_warnings(three);
    QMenu* menu = bar->warn->menu();
    // Taken with three entries in the menu, and compared at the end with three entries again.
    const qsizetype objects = bar->findChildren<QObject*>().size();
    const auto refresh = [&](int times) {
        // Every third refresh clears the list, so both filling and emptying are repeated.
        for (int i = 0; i < times; ++i)
            bar->set_warnings(i % 3 == 2 ? std::vector<RenderWarning>() : three);
    };
    // The first refreshes fill the style and icon caches once; after them the heap stays flat.
    refresh(300);
    // The bytes in use as glibc's allocator counts them. The last of the 300 refreshes leaves the
    // list empty (299 % 3 is 2) and the last of the 10,000 leaves three entries, a small
    // difference that the limit has to cover.
    const size_t heap = mallinfo2().uordblks;
    refresh(10000);
    // Subtracted as signed numbers, because the heap may also shrink and an unsigned result would
    // wrap to a huge one.
    const long long grown = static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(heap);
    // 256 KiB over 10,000 refreshes is about 26 bytes each, so even one small object kept by every
    // refresh would go over.
    EXPECT_LT(grown, 256 * 1024) << grown << " bytes kept by 10,000 refreshes";
    bar->set_warnings(three);
    EXPECT_EQ(bar->warn->menu(), menu);
    EXPECT_EQ(bar->findChildren<QMenu*>().size(), 1);
    EXPECT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(bar->findChildren<QObject*>().size(), objects);
}

TEST_F(PreviewBarTest, ARefreshWhileTheMenuIsOpenWaitsUntilItCloses)
{
    bar->set_warnings({ { u8("a"), u8("ישן") } });
    QMenu* menu = bar->warn->menu();
    // popup returns at once, unlike exec, so the test can go on while the menu is open.
    menu->popup(bar->warn->mapToGlobal(QPoint(0, bar->warn->height())));
    ASSERT_TRUE(menu->isVisible());
    QAction* open_entry = menu->actions().at(0);

    bar->set_warnings({ { u8("b"), u8("חדש") }, { u8("c"), u8("עוד") } });
    // The count on the button changes right away; only the entries wait.
    EXPECT_EQ(bar->warn->text(), u8("2 בעיות"));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0), open_entry);

    // The entry chosen in the open menu still reports the element the user saw.
    Spies spies(*bar);
    // The menu is hidden first and the entry fires afterwards, so the old entries have to outlive
    // the hiding. Dropping them at that moment would leave `open_entry` pointing at a deleted
    // action.
    menu->hide();
    open_entry->trigger();
    ASSERT_EQ(spies.warning.count(), 1);
    EXPECT_EQ(spies.warning.at(0).at(0).value<std::optional<QString>>(), std::optional<QString>(u8("a")));
    // The waiting refill happens while these events are handled, and only then are the two new
    // entries there.
    QCoreApplication::processEvents();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), u8("חדש"));
}

TEST_F(PreviewBarTest, ZoomLabelShowsWholePercent)
{
    // The last case is the scale that counts as 100%, and the others are their ratio to it,
    // rounded: 10 / 3.7795 is 2.6458, shown as 265%.
    struct Case {
        double ppm;
        const char* text;
    } cases[] = { { 1, "26%" }, { 10, "265%" }, { 80, "2117%" }, { 3.7795275590551185, "100%" } };
    for (const Case& c : cases) {
        bar->set_zoom(c.ppm);
        EXPECT_EQ(bar->zoom_lbl->text(), u8(c.text)) << c.ppm;
    }
    // The width is still 44 after a text as long as 2117%, so the buttons beside the label do not
    // move as the zoom changes.
    EXPECT_EQ(bar->zoom_lbl->width(), 44);
}

TEST_F(PreviewBarTest, ItemsRunFromTheRightEdgeToTheZoomGroupAtTheLeft)
{
    data_rows();
    bar->set_summary(u8("חלב 3%"));
    const QLabel* title = nullptr;
    for (const QLabel* label : bar->findChildren<QLabel*>())
        if (label->text() == u8("PREVIEW")) title = label;
    ASSERT_NE(title, nullptr);
    // Listed from the right edge to the left, the order in which a right-to-left bar places its
    // items.
    const QWidget* order[] = { title, bar->seg, bar->btn_prev, bar->row, bar->of, bar->btn_next, bar->find,
        bar->summary, bar->tok, bar->th, bar->warn, tool_with_tip("הקטן (Ctrl+גלגלת)"), bar->zoom_lbl,
        tool_with_tip("הגדל (Ctrl+גלגלת)"), tool_with_tip("התאם לחלון (Ctrl+0)") };
    // Each item has to start to the right of where the next one ends, so this rules out overlaps
    // as well as a wrong order.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_GT(
            testing::rect_in(order[i], bar.get()).left(), testing::rect_in(order[i + 1], bar.get()).right())
            << "item " << i;
    // The bar has a margin of 12 on both sides: at a width of 1400 the title's last column is
    // 1387, and the fit button starts at 12.
    EXPECT_EQ(testing::rect_in(title, bar.get()).right(), bar->width() - 1 - 12);
    EXPECT_EQ(testing::rect_in(order[std::size(order) - 1], bar.get()).left(), 12);
}

} // namespace
} // namespace orvanta
