// The element commands as the user reaches them: the add buttons, the canvas keys, the context
// menu and drops, with the undo steps each leaves.
#include "tests/ui/mainwindow/window_fixture.h"

#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/element_item.h"
#include "ui/canvas/label_scene.h"
#include "ui/canvas/label_view.h"
#include "ui/panels/preview_bar.h"
#include "ui/panels/properties_panel.h"
#include "ui/panels/templates_panel.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QImage>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <set>

namespace orvanta::testing {
namespace {

// Tests name elements by their position in the current template's list. The helpers turn positions
// into ids and put the keyboard focus where the canvas commands expect it.
class ElementCommands : public WindowTest {
protected:
    // Opens a project of one 50 x 30 label holding `boxes` (x, y, w, h) as text elements, and
    // `templates` - 1 more empty labels after it.
    void open_with(const std::vector<std::array<double, 4>>& boxes, int templates = 1)
    {
        // The project goes through a file on disk, so the window holds its own loaded objects and
        // not the ones built here. Tests therefore fetch elements through elements() after
        // opening.
        Project p;
        p.name = "חנות";
        auto t = std::make_shared<Template>();
        for (const auto& [x, y, w, h] : boxes)
            t->elements.push_back(std::make_shared<Element>(
                Element { .type = "text", .x = x, .y = y, .w = w, .h = h, .text = "א" }));
        p.templates.push_back(t);
        for (int i = 1; i < templates; ++i)
            p.templates.push_back(std::make_shared<Template>());
        const QString path = QDir(home.path()).filePath("חנות.tvlx");
        p.save(path);
        win->open_project(path);
        ASSERT_TRUE(win->_in_designer());
    }

    // An unchecked cast: it holds because the window's scene is a LabelScene.
    LabelScene* scene() { return static_cast<LabelScene*>(win->scene()); }
    // A reference to the live list of whichever template is current. Index it afresh after an undo
    // or a switch, as an ElementPtr kept from before may no longer be in the list.
    std::vector<ElementPtr>& elements() { return win->current_template()->elements; }

    // Replaces the selection and does not add to it: select({ 1 }) after select({ 0, 1 }) leaves
    // one element selected.
    void select(std::initializer_list<int> indexes)
    {
        QStringList ids;
        for (int i : indexes)
            ids << elements()[size_t(i)]->id;
        scene()->select_ids(ids);
    }

    // The window has to be active before a child can really hold the focus, so the order of show,
    // activate, wait and setFocus matters. Copy and paste act only while the canvas has that
    // focus.
    void focus_canvas()
    {
        win->show();
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
        win->canvas->view->setFocus();
        ASSERT_TRUE(win->canvas->view->hasFocus());
    }

    // The tool button of the top bar with this tooltip.
    QToolButton* tool_button(const QString& tip)
    {
        // Returns the first match, or null when no button carries the tooltip, so callers check
        // the result before clicking.
        for (QToolButton* b : win->findChildren<QToolButton*>())
            if (b->toolTip() == tip) return b;
        return nullptr;
    }
};

TEST_F(ElementCommands, AddButtonsAddOneElementOfTheirTypeEach)
{
    open_with({});
    // Adding an image also asks for a file. The empty answer stands for a cancelled dialog, which
    // keeps the image at one undo step like the other types.
    prompts::ScopedOpenFiles no_picture([](const prompts::FileRequest&) { return QString(); });
    // Matched by index with `names`: the type each element must get and the word in its button's
    // tooltip.
    const char* types[] = { "text", "barcode", "image", "line", "rect" };
    const char* names[] = { "טקסט", "ברקוד", "תמונה", "קו", "מסגרת" };
    for (int i = 0; i < 5; ++i) {
        QToolButton* button = tool_button(QStringLiteral("הוסף ") + QString::fromUtf8(names[i]));
        ASSERT_NE(button, nullptr) << names[i];
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(elements().size(), size_t(i + 1));
        EXPECT_EQ(elements().back()->type, types[i]);
        // Each lands selected on the canvas, as one undo step of its own.
        EXPECT_EQ(win->_selected(), std::vector<ElementPtr> { elements().back() });
        EXPECT_EQ(win->undo->count(), i + 1);
    }
    // The text is 30 x 7 at (10, 11.5) on the empty label.
    EXPECT_DOUBLE_EQ(elements()[0]->x, 10);
    // Centred on the 50 x 30 label: x = (50 - 30) / 2 = 10 and y = (30 - 7) / 2 = 11.5.
    EXPECT_DOUBLE_EQ(elements()[0]->y, 11.5);
}

TEST_F(ElementCommands, PictureChoiceIsASecondStep)
{
    open_with({});
    const QString picture = QDir(home.path()).filePath("logo.png");
    // A real picture has to be on disk, since its content becomes an asset of the project.
    QImage(4, 4, QImage::Format_RGB32).save(picture);
    std::vector<prompts::FileRequest> asked;
    prompts::ScopedOpenFiles answer([&](const prompts::FileRequest& r) {
        asked.push_back(r);
        return picture;
    });
    win->add_element("image");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "בחר תמונה");
    EXPECT_EQ(asked[0].dir, QDir::homePath());
    EXPECT_EQ(asked[0].filter, "תמונות (*.png *.jpg *.jpeg *.bmp *.gif)");
    const ElementPtr image = elements().back();
    EXPECT_FALSE(image->asset.isEmpty());
    EXPECT_NE(win->project()->asset(image->asset), nullptr);
    // One step for the new element and one for its picture. The undo below therefore takes back
    // the picture alone and leaves an empty image element.
    EXPECT_EQ(win->undo->count(), 2);
    win->undo->undo();
    EXPECT_EQ(elements().size(), 1u);
    EXPECT_TRUE(elements().back()->asset.isEmpty());
}

TEST_F(ElementCommands, PasteCascadesByAMillimetreAndNeedsTheCanvasFocus)
{
    open_with({ { 5, 5, 10, 3 } });
    focus_canvas();
    select({ 0 });
    QTest::keyClick(win.get(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(win->_clip.size(), 1u);
    // The copy keeps the state it was copied in.
    elements()[0]->x = 40;
    // Paste n lands at 5 + n, so at 6, 7 and 8: counted from the copied position 5, not from the
    // 40 the original has since moved to.
    for (int n = 1; n <= 3; ++n) {
        QTest::keyClick(win.get(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(elements().size(), size_t(n + 1));
        EXPECT_DOUBLE_EQ(elements().back()->x, 5 + n);
        EXPECT_DOUBLE_EQ(elements().back()->y, 5 + n);
        EXPECT_EQ(win->_selected(), std::vector<ElementPtr> { elements().back() });
    }
    // The direct change of x to 40 was not committed by itself, so it adds no step; the three
    // steps are the three pastes.
    EXPECT_EQ(win->undo->count(), 3);

    // With the focus elsewhere the keys leave the clipboard and the label alone.
    win->templates_panel->setFocus();
    QTest::keyClick(win.get(), Qt::Key_V, Qt::ControlModifier);
    // The original and the three pastes, with nothing added by the last key press.
    EXPECT_EQ(elements().size(), 4u);
}

TEST_F(ElementCommands, DuplicateDeleteAndSelectAll)
{
    open_with({ { 5, 5, 10, 3 }, { 20, 10, 10, 3 } });
    focus_canvas();
    select({ 0, 1 });
    QTest::keyClick(win.get(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(elements().size(), 4u);
    // Each copy is shifted by 1.5 mm. Comparing the sum, 28, leaves the order of the two copies
    // open.
    EXPECT_DOUBLE_EQ(elements()[2]->x + elements()[3]->x, 5 + 1.5 + 20 + 1.5);
    EXPECT_EQ(win->_selected().size(), 2u);
    EXPECT_EQ(win->undo->count(), 1);
    win->undo->undo();
    EXPECT_EQ(elements().size(), 2u);

    // Locking does not shield an element from Select All or Delete: both elements are selected
    // below and both go.
    elements()[1]->locked = true;
    win->commit(std::nullopt);
    QTest::keyClick(win.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(win->_selected().size(), 2u);
    QTest::keyClick(win->canvas->view, Qt::Key_Delete);
    EXPECT_TRUE(elements().empty());
    EXPECT_TRUE(win->_selected().empty());
    const int steps = win->undo->count();
    // Nothing is selected any more, so a second Delete must not leave an empty step behind.
    QTest::keyClick(win->canvas->view, Qt::Key_Delete);
    EXPECT_EQ(win->undo->count(), steps);
}

// The properties panel shows exactly the element objects the canvas has selected, however the
// selection came about; a stale object there would take edits the canvas never shows.
TEST_F(ElementCommands, PropertiesPanelShowsTheCanvasSelection)
{
    open_with({ { 5, 5, 10, 3 }, { 20, 10, 10, 3 } }, 2);
    focus_canvas();
    QCoreApplication::processEvents(); // the view fits the label on the next turn
    LabelView* view = win->canvas->view;
    QWidget* port = view->viewport();
    // Scene coordinates are millimetres. The mapping is redone for each point, so it follows the
    // view's current zoom and scroll.
    auto at = [&](double x_mm, double y_mm) { return view->mapFromScene(QPointF(x_mm, y_mm)); };
    // The panel follows the selection on the next turn of the event loop.
    auto shown_matches = [&](size_t expected, const char* step) {
        QCoreApplication::processEvents();
        // Holds object addresses and not ids, so a panel still showing an outdated object with the
        // same id fails the comparison.
        std::set<Element*> canvas_sel;
        for (QGraphicsItem* item : scene()->selectedItems())
            if (auto* e = dynamic_cast<ElementItem*>(item)) canvas_sel.insert(e->el.get());
        std::set<Element*> panel_sel;
        for (const ElementPtr& el : win->props->els)
            panel_sel.insert(el.get());
        EXPECT_EQ(panel_sel, canvas_sel) << step;
        EXPECT_EQ(canvas_sel.size(), expected) << step;
        // A set hides repeats, so the sizes are compared as well: the panel must not list an
        // element twice.
        EXPECT_EQ(win->props->els.size(), panel_sel.size()) << step;
    };

    // The centre of the first box: 5 + 10 / 2 = 10 and 5 + 3 / 2 = 6.5. The point (25, 11.5) is
    // the centre of the second in the same way.
    QTest::mouseClick(port, Qt::LeftButton, {}, at(10, 6.5));
    shown_matches(1, "click on one");
    QTest::mouseClick(port, Qt::LeftButton, Qt::ControlModifier, at(25, 11.5));
    shown_matches(2, "ctrl click adds the second");
    // On the label but outside both boxes, which end at x = 30 and y = 13.
    QTest::mouseClick(port, Qt::LeftButton, {}, at(45, 27));
    shown_matches(0, "click on empty label");
    // The band runs from (1, 1) to (35, 15) and so encloses both boxes, which together span 5 to
    // 30 across and 5 to 13 down. It is dragged in three moves, as a hand would do it.
    QTest::mousePress(port, Qt::LeftButton, {}, at(1, 1));
    for (double f : { 0.25, 0.5, 1.0 })
        QTest::mouseMove(port, at(1 + 34 * f, 1 + 14 * f));
    QTest::mouseRelease(port, Qt::LeftButton, {}, at(35, 15));
    shown_matches(2, "rubber band");
    QTest::mouseClick(port, Qt::LeftButton, {}, at(45, 27));
    shown_matches(0, "cleared");
    QTest::keyClick(win.get(), Qt::Key_A, Qt::ControlModifier);
    shown_matches(2, "select all");

    // One edit typed into the panel's x box reaches the element and is one step.
    QTest::mouseClick(port, Qt::LeftButton, {}, at(25, 11.5));
    shown_matches(1, "click on the second");
    const ElementPtr el = win->props->els.front();
    QDoubleSpinBox* x_box = nullptr;
    for (const auto& [attr, spin] : win->props->geo)
        if (attr == "x") x_box = spin;
    ASSERT_NE(x_box, nullptr);
    const int steps = win->undo->count();
    x_box->setFocus();
    // With the focus in the box, Ctrl+A selects its text and not the canvas elements, so the typed
    // digits replace the old value.
    QTest::keyClick(x_box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(x_box, "12");
    QTest::keyClick(x_box, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(el->x, 12);
    EXPECT_DOUBLE_EQ(scene()->item(el->id)->pos().x(), 12);
    // Two digits and Return make one step, not one per key.
    EXPECT_EQ(win->undo->count(), steps + 1);
    shown_matches(1, "after the edit");

    win->undo->undo();
    // Reads the element through elements() and not through `el`, which was taken before the undo.
    EXPECT_DOUBLE_EQ(elements()[1]->x, 20);
    shown_matches(1, "after undo");

    win->switch_template(win->project()->templates[1]->id);
    shown_matches(0, "other template");
    win->switch_template(win->project()->templates[0]->id);
    // Switching away drops the selection, and coming back does not restore it.
    shown_matches(0, "back to the first");
    QTest::mouseClick(port, Qt::LeftButton, {}, at(10, 6.5));
    shown_matches(1, "click after the switch");
}

TEST_F(ElementCommands, TenNudgesAreOneStep)
{
    // The odd start of 10.0004 shows that nudging also rounds: ten moves of 0.1 end at exactly
    // 11.0, not at 11.0004.
    open_with({ { 10.0004, 5, 10, 3 }, { 20, 10, 10, 3 } });
    focus_canvas();
    elements()[1]->locked = true;
    // Gives the lock its own step first, so that `before` already includes it and undoing the
    // nudges leaves it in place.
    win->commit(std::nullopt);
    const int before = win->undo->count();
    select({ 0, 1 });
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(win->canvas->view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(elements()[0]->x, 11.0);
    EXPECT_DOUBLE_EQ(elements()[1]->x, 20);
    EXPECT_EQ(win->undo->count(), before + 1);
    EXPECT_EQ(scene()->item(elements()[0]->id)->pos().x(), 11.0);
    win->undo->undo();
    EXPECT_DOUBLE_EQ(elements()[0]->x, 10.0004);
    // Only locked elements selected: nothing moves and nothing is recorded.
    select({ 1 });
    win->nudge(0.5, 0);
    // Checks index() and not count(): the undone nudge step stays on the stack for redo, so the
    // count is still one higher.
    EXPECT_EQ(win->undo->index(), before);
}

TEST_F(ElementCommands, ReorderMovesTheSelectionAsABlock)
{
    open_with({ { 1, 1, 1, 1 }, { 2, 2, 1, 1 }, { 3, 3, 1, 1 }, { 4, 4, 1, 1 } });
    const std::vector<ElementPtr> abcd = elements();
    select({ 1, 3 });
    win->reorder(1);
    // The second and fourth elements go to the end of the list and keep their order: a b c d
    // becomes a c b d.
    EXPECT_EQ(elements(), (std::vector<ElementPtr> { abcd[0], abcd[2], abcd[1], abcd[3] }));
    EXPECT_EQ(win->_selected().size(), 2u);
    const int steps = win->undo->count();
    // The selection is already at the end, so the same call changes nothing and records nothing.
    win->reorder(1);
    EXPECT_EQ(win->undo->count(), steps);
    win->reorder(-1);
    // The other direction takes both to the start in one go, ahead of every unselected element,
    // not one place at a time.
    EXPECT_EQ(elements(), (std::vector<ElementPtr> { abcd[1], abcd[3], abcd[0], abcd[2] }));
}

TEST_F(ElementCommands, AlignAndDistributeAreOneStepEach)
{
    open_with({ { 0, 1, 10, 3 }, { 30, 10, 5, 3 }, { 50, 20, 10, 3 } });
    select({ 0, 1, 2 });
    win->distribute("h");
    EXPECT_DOUBLE_EQ(elements()[0]->x, 0);
    // The outer two stay put. From 0 to 60 there are 60 - (10 + 5 + 10) = 35 free, so each of the
    // two gaps is 17.5 and the middle element starts at 10 + 17.5 = 27.5.
    EXPECT_DOUBLE_EQ(elements()[1]->x, 27.5);
    EXPECT_DOUBLE_EQ(elements()[2]->x, 50);
    EXPECT_EQ(scene()->item(elements()[1]->id)->pos().x(), 27.5);
    EXPECT_EQ(win->undo->count(), 1);
    win->align_selected("top");
    // The topmost selected element, at y = 1, sets the line for the others.
    EXPECT_DOUBLE_EQ(elements()[2]->y, 1);
    EXPECT_EQ(win->undo->count(), 2);
    // Everything is aligned already, so no step is added.
    win->align_selected("top");
    EXPECT_EQ(win->undo->count(), 2);
    win->undo->undo();
    EXPECT_DOUBLE_EQ(elements()[2]->y, 20);
    EXPECT_DOUBLE_EQ(elements()[1]->y, 10);
}

TEST_F(ElementCommands, ContextMenuOffersTheLockOnlyForOneElement)
{
    open_with({ { 5, 5, 10, 3 }, { 20, 10, 10, 3 } });
    QStringList shown;
    QString choose;
    // Answers in place of a menu on screen: it notes the entries in order, with "|" for a
    // separator, and picks the one whose text equals `choose`.
    prompts::ScopedMenus menus([&](QMenu& menu, const QPoint&) -> QAction* {
        shown.clear();
        QAction* chosen = nullptr;
        for (QAction* a : menu.actions()) {
            shown << (a->isSeparator() ? QStringLiteral("|") : a->text());
            if (a->text() == choose) chosen = a;
        }
        // The prompts layer triggers the entry the answer names.
        return chosen;
    });
    select({ 0, 1 });
    win->_context_menu(QPoint(10, 10));
    EXPECT_EQ(shown, (QStringList { "שכפל\tCtrl+D", "הבא לחזית", "שלח לרקע", "|", "מחק\tDelete" }));

    select({ 0 });
    choose = "נעל";
    win->_context_menu(QPoint(10, 10));
    EXPECT_EQ(shown, (QStringList { "שכפל\tCtrl+D", "הבא לחזית", "שלח לרקע", "נעל", "|", "מחק\tDelete" }));
    EXPECT_TRUE(elements()[0]->locked);
    // The lock reaches the canvas item too, which can then no longer be dragged.
    EXPECT_FALSE(scene()->item(elements()[0]->id)->flags() & QGraphicsItem::ItemIsMovable);
    EXPECT_EQ(win->undo->count(), 1);
    // On a locked element the same entry carries the unlocking text. The answer is found by that
    // text, so this fails if the entry does not change with the state.
    choose = "שחרר נעילה";
    win->_context_menu(QPoint(10, 10));
    EXPECT_FALSE(elements()[0]->locked);
    EXPECT_EQ(win->undo->count(), 2);
}

TEST_F(ElementCommands, FieldDropsBindOrAdd)
{
    open_with({ { 5, 5, 20, 7 } });
    // Put straight into the project, without a commit, so the step counts below belong to the
    // drops alone.
    win->project()->fields.push_back({ "ברקוד", "", "7290000000017" });
    // Onto the text: bound, selected, one step and the note.
    emit scene()->field_dropped("ברקוד", QPointF(10, 8), elements()[0]);
    EXPECT_EQ(elements()[0]->source, "field");
    EXPECT_EQ(elements()[0]->field, "ברקוד");
    EXPECT_EQ(win->_selected(), std::vector<ElementPtr> { elements()[0] });
    EXPECT_EQ(win->statusBar()->currentMessage(), "האלמנט קושר לשדה \"ברקוד\"");
    EXPECT_EQ(win->undo->count(), 1);
    // Onto free space: a barcode for the barcode-like field.
    emit scene()->field_dropped("ברקוד", QPointF(25, 15), ElementPtr());
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_EQ(elements()[1]->type, "barcode");
    // The corner lies 17.5 left of the drop point and 6 above it, so the new element surrounds the
    // point and does not start there.
    EXPECT_DOUBLE_EQ(elements()[1]->x, 7.5);
    EXPECT_DOUBLE_EQ(elements()[1]->y, 9);
    EXPECT_EQ(win->_selected(), std::vector<ElementPtr> { elements()[1] });
    EXPECT_EQ(win->undo->count(), 2);
}

TEST_F(ElementCommands, WarningEntriesSelectTheirElement)
{
    open_with({ { 5, 5, 10, 3 }, { 20, 10, 10, 3 } });
    select({ 0 });
    emit win->preview->warning_clicked(elements()[1]->id);
    EXPECT_EQ(win->_selected(), std::vector<ElementPtr> { elements()[1] });
    // A warning without an element leaves the selection as it was, whereas the unknown id below
    // clears it.
    emit win->preview->warning_clicked(std::nullopt);
    EXPECT_EQ(win->_selected(), std::vector<ElementPtr> { elements()[1] });
    emit win->preview->warning_clicked(QStringLiteral("deadbeef"));
    EXPECT_TRUE(win->_selected().empty());
}

} // namespace
} // namespace orvanta::testing
