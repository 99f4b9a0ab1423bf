/*
 * Checks how one element on the label canvas reports its bounds, offers resize handles, follows
 * the mouse and shows its tooltip and cursor, and how a field name travels as drag data. Tests
 * with SceneFixture call the item directly, while those with ViewFixture send mouse events through
 * a view and then read the element's geometry, the scene's guides and the signal counts. Code that
 * writes into an element must call sync() before the item's bounds, position or flags follow.
 * During a drag or resize geometry_live fires for the moves, and changed comes at most once, when
 * the gesture ends.
 */
#include "ui/canvas/element_item.h"

#include "canvas_fixture.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/label_scene.h"

#include <QMimeData>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

using namespace canvas_test;

// The margin around an element is a fixed 9 screen pixels expressed in millimetres, so it depends
// on the zoom. At the start zoom of 8 px/mm it is 9 / 8 = 1.125 mm, which makes a 10 x 4 element's
// bounds 12.25 x 6.25.
TEST(ElementItem, GeometryAtTheStartZoom)
{
    SceneFixture f(label(40, 30, 2, { element("a", 5, 5, 10, 4) }));
    ElementItem* a = f.item("a");
    EXPECT_NEAR(a->_m(), 1.125, 1e-12);
    EXPECT_EQ(a->boundingRect(), QRectF(-1.125, -1.125, 12.25, 6.25));
    EXPECT_EQ(a->shape().boundingRect(), QRectF(0, 0, 10, 4));
    a->setSelected(true);
    // Selecting the element widens the area that takes the mouse by 0.675 mm, or 5.4 px at this
    // zoom. It stays inside the 1.125 mm margin, so the bounds need not change with the selection.
    EXPECT_NEAR(a->shape().boundingRect().left(), -0.675, 1e-12);
    f.scene.zoom_changed(0.05); // at most 0.1 px/mm counts as 0.1
    // With the zoom held at 0.1 the margin is 9 / 0.1 = 90 mm; the raw 0.05 would have given 180.
    EXPECT_NEAR(a->_m(), 90.0, 1e-9);
}

// The window and the panel write into the element before they tell the item; until then the item
// keeps the bounds the scene's index holds it under, and paints and takes the mouse inside them.
TEST(ElementItem, BoundsChangeOnlyWhenTheItemIsTold)
{
    SceneFixture f(label(40, 30, 2, { element("a", 5, 5, 30, 7) }));
    ElementItem* a = f.item("a");
    a->setSelected(true);
    const QRectF reported = a->boundingRect();
    const QPainterPath hit = a->shape();
    const auto handles = a->handle_rects();
    // Both sizes are written straight into the model without a sync, the state in which bounds,
    // shape and handles must all stay as they were.
    a->el->w = 7;
    a->el->h = 2;
    EXPECT_EQ(a->boundingRect(), reported);
    EXPECT_EQ(a->shape(), hit);
    EXPECT_EQ(a->handle_rects(), handles);
    a->sync();
    // The new width and height each gain the margin twice: 7 + 2.25 = 9.25 and 2 + 2.25 = 4.25.
    EXPECT_EQ(a->boundingRect(), QRectF(-1.125, -1.125, 9.25, 4.25));
    EXPECT_NEAR(a->handle_rects()[3].second.center().x(), 7, 1e-12); // "r"
    // The scene finds the item in its new bounds only.
    EXPECT_TRUE(f.scene.items(QRectF(5, 5, 7, 2).translated(0.5, 0.5)).contains(a));
    // This area lay inside the old bounds, which reached past x = 35. The new ones end at 5 + 7 +
    // 1.125 = 13.125, so a hit here would mean the index still held the old rectangle.
    EXPECT_FALSE(f.scene.items(QRectF(20, 5, 10, 7)).contains(a));

    // Writing the field alone must not move the bounds. Only zoom_changed() passes the new scale
    // on to the items, after which the margin is 9 / 2 = 4.5 mm.
    f.scene.px_per_mm = 2.0; // a zoom the item has not been told of yet
    EXPECT_EQ(a->boundingRect(), QRectF(-1.125, -1.125, 9.25, 4.25));
    f.scene.zoom_changed(2.0);
    EXPECT_EQ(a->boundingRect(), QRectF(-4.5, -4.5, 16, 11));
}

// The tooltip starts with the type's display name, or the raw type when there is none, and adds
// the field name or the mixed text after a dot. In case 1 the field name is empty, so the dot and
// the rest are dropped as well.
TEST(ElementItem, TooltipNamesTheBinding)
{
    struct Case {
        const char* type;
        const char* source;
        QString field, text, want;
    };
    const Case cases[] = {
        { "text", "field", "מחיר", "", "טקסט · מקושר לשדה \"מחיר\"" }, // 0
        { "barcode", "field", "", "", "ברקוד" }, // 1: a field source without a name
        { "rect", "static", "", "x", "מסגרת" }, // 2
        { "text", "mixed", "", "מחיר {{price}} ₪", "טקסט · מחיר {{price}} ₪" }, // 3: tokens as written
        { "shape", "static", "", "", "shape" }, // 4: a type outside the names table
    };
    for (const Case& c : cases) {
        auto el = element("a", 0, 0, 5, 5, c.type);
        el->source = QString::fromLatin1(c.source);
        el->field = c.field;
        el->text = c.text;
        SceneFixture f(label(40, 30, 2, { el }));
        EXPECT_EQ(f.item("a")->toolTip(), c.want);
    }
}

// handle_at() returns the name of the handle under a point in item coordinates, or nullopt.
// Handles exist only while the element is the one selected item and is not locked, so each
// condition is broken in turn with the others met.
TEST(ElementItem, HandlesOnlyForTheSoleUnlockedSelection)
{
    SceneFixture f(label(40, 30, 2, { element("a", 5, 5, 10, 4), element("b", 20, 5, 10, 4) }));
    ElementItem* a = f.item("a");
    const QPointF corner(0, 0);
    EXPECT_EQ(a->handle_at(corner), std::nullopt) << "not selected";
    a->setSelected(true);
    EXPECT_EQ(a->handle_at(corner), QStringLiteral("tl"));
    EXPECT_EQ(a->handle_at(QPointF(10, 2)), QStringLiteral("r"));
    f.item("b")->setSelected(true);
    EXPECT_EQ(a->handle_at(corner), std::nullopt) << "two selected";
    f.item("b")->setSelected(false);
    // No sync() follows: handle_at() has to see the lock in the element at once, so that a press
    // cannot start a resize on an element that was locked a moment ago.
    a->el->locked = true;
    EXPECT_EQ(a->handle_at(corner), std::nullopt) << "locked";
}

// A press on a handle, moves and the release, through real mouse events on the view.
TEST(ElementItem, ResizeByHandleWithMouse)
{
    ViewFixture f(label(50, 30, 2.5, { element("a", 10, 10, 10, 6), element("cover", 19, 15, 4, 4) }));
    ElementItem* a = f.item("a");
    a->setSelected(true);
    QSignalSpy live(&f.scene, &LabelScene::geometry_live);
    QSignalSpy changed(&f.scene, &LabelScene::changed);
    QSignalSpy selection(&f.scene, &QGraphicsScene::selectionChanged);
    // The bottom-right handle lies under the element "cover": the resize still starts.
    QTest::mousePress(f.viewport(), Qt::LeftButton, {}, f.at(20, 16));
    // The handle's name is kept in _resize for as long as the gesture lasts and is empty
    // otherwise, so it also tells a resize from a move.
    EXPECT_EQ(a->_resize, QStringLiteral("br"));
    EXPECT_EQ(f.scene.mouseGrabberItem(), a);
    QTest::mouseMove(f.viewport(), f.at(27.2, 19.1));
    EXPECT_GE(live.count(), 1);
    EXPECT_DOUBLE_EQ(a->el->x, 10);
    EXPECT_DOUBLE_EQ(a->el->y, 10);
    // The right edge near 27.2 finds no target and goes to the grid; the bottom edge near 19.1
    // meets the bottom of the unselected element "cover".
    EXPECT_DOUBLE_EQ(a->el->w, 17);
    EXPECT_DOUBLE_EQ(a->el->h, 9);
    // Dragging the bottom-right handle keeps the top-left corner fixed, so the item must not move
    // while its size changes.
    EXPECT_EQ(a->pos(), QPointF(10, 10));
    QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, f.at(27.2, 19.1));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(a->_resize.has_value());
    EXPECT_EQ(f.scene.mouseGrabberItem(), nullptr);
    EXPECT_TRUE(f.scene.guides.empty());
    // The press landed where "cover" lies as well. Had it been treated as an ordinary click, the
    // selection would have changed and ended the resize of the element the handle belongs to.
    EXPECT_EQ(selection.count(), 0);
    EXPECT_FALSE(f.item("cover")->isSelected());
}

TEST(ElementItem, ResizeWithAltFollowsThePointerAndShiftKeepsTheRatio)
{
    ViewFixture f(label(50, 30, 2.5, { element("a", 10, 10, 20, 10) }));
    ElementItem* a = f.item("a");
    a->setSelected(true);
    // A view position is a whole pixel, so the scene point of the press can differ slightly from
    // (30, 20). The expected size is therefore built from the two mapped points and not from the
    // nominal millimetres.
    const QPointF press = f.view.mapToScene(f.at(30, 20));
    QTest::mousePress(f.viewport(), Qt::LeftButton, {}, f.at(30, 20));
    ASSERT_EQ(a->_resize, QStringLiteral("br"));
    // The scene takes the modifier keys from the fixture's mods, not from the mouse events, so a
    // test can change them in the middle of a gesture.
    f.mods = Qt::AltModifier;
    const QPoint to = f.at(33.3, 21.1);
    QTest::mouseMove(f.viewport(), to);
    const QPointF d = f.view.mapToScene(to) - press;
    EXPECT_NEAR(a->el->w, 20 + d.x(), 1e-9);
    EXPECT_NEAR(a->el->h, 10 + d.y(), 1e-9);
    f.mods = Qt::ShiftModifier;
    // With Shift the width leads and the pointer's height is ignored. The right edge at 40.2 goes
    // to 40, the width becomes 30, and the 20 : 10 ratio gives a height of 15 although the pointer
    // is at y = 21.1.
    QTest::mouseMove(f.viewport(), f.at(40.2, 21.1));
    EXPECT_DOUBLE_EQ(a->el->w, 30); // snapped right edge 40
    EXPECT_DOUBLE_EQ(a->el->h, 15); // follows the width, top kept
    EXPECT_DOUBLE_EQ(a->el->y, 10);
    QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, f.at(40.2, 21.1));
}

// A press on an unselected element selects it and starts the move at once. Each mouse move writes
// the snapped position into the element and fires geometry_live; changed waits for the release, so
// one drag counts as one edit.
TEST(ElementItem, DragMovesSnapsAndReportsOnce)
{
    ViewFixture f(label(50, 30, 2.5, { element("a", 5, 5, 10, 4) }));
    ElementItem* a = f.item("a");
    QSignalSpy live(&f.scene, &LabelScene::geometry_live);
    QSignalSpy changed(&f.scene, &LabelScene::changed);
    QTest::mousePress(f.viewport(), Qt::LeftButton, {}, f.at(10, 7));
    EXPECT_TRUE(f.scene.moving);
    EXPECT_TRUE(a->isSelected());
    // Moved by about 14.8 mm: the centre lands near the label centre and snaps onto it.
    QTest::mouseMove(f.viewport(), f.at(17, 7));
    QTest::mouseMove(f.viewport(), f.at(24.8, 7.1));
    // The pointer travelled 14.8 mm, so x would be 19.8 and the centre 24.8. The centre is 0.2 mm
    // from the label centre at 25, which puts x at 25 - 5 = 20. The top at about 5.1 has no target
    // in reach and falls back to the grid at 5.
    EXPECT_DOUBLE_EQ(a->el->x, 20);
    EXPECT_EQ(f.scene.guides.front(), Guide(QStringLiteral("x"), 25.0));
    EXPECT_EQ(live.count(), 2);
    EXPECT_EQ(changed.count(), 0);
    QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, f.at(24.8, 7.1));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(f.scene.moving);
    EXPECT_TRUE(f.scene.guides.empty());
    EXPECT_EQ(f.scene.mouseGrabberItem(), nullptr);
    EXPECT_DOUBLE_EQ(a->el->x, 20);
    EXPECT_DOUBLE_EQ(a->el->y, 5);
}

TEST(ElementItem, DragBackToTheStartReportsNothing)
{
    ViewFixture f(label(50, 30, 2.5, { element("a", 5, 5, 10, 4) }));
    ElementItem* a = f.item("a");
    // Selecting before the press matters: the move then has a start position to compare with. An
    // element that the press itself selects has none, and its release reports a change even
    // without movement.
    a->setSelected(true);
    QSignalSpy changed(&f.scene, &LabelScene::changed);
    QTest::mousePress(f.viewport(), Qt::LeftButton, {}, f.at(10, 7));
    QTest::mouseMove(f.viewport(), f.at(13, 7));
    EXPECT_DOUBLE_EQ(a->el->x, 8);
    QTest::mouseMove(f.viewport(), f.at(10, 7));
    QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, f.at(10, 7));
    EXPECT_DOUBLE_EQ(a->el->x, 5);
    EXPECT_EQ(changed.count(), 0);
}

// In a group each element is put on the 0.5 mm grid by itself, so distances inside the group may
// shift. Here 3.2 + 1 = 4.2 becomes 4.0 and 7.3 + 1 = 8.3 becomes 8.5, so the gap between the two
// left edges grows from 4.1 to 4.5 mm.
TEST(ElementItem, GroupDragPutsEachOnTheGridAndSkipsLocked)
{
    ViewFixture f(label(
        50, 30, 2.5, { element("a", 3.2, 5, 3, 3), element("b", 7.3, 5, 3, 3), element("l", 20, 5, 3, 3) }));
    f.item("l")->el->locked = true;
    // The sync turns the lock into the item's movable flag. Without it the graphics view would
    // drag this element along, since it is part of the selection.
    f.item("l")->sync();
    f.scene.select_ids({ "a", "b", "l" });
    QTest::mousePress(f.viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), f.at(4.5, 6.5));
    QTest::mouseMove(f.viewport(), f.at(5.5, 6.5));
    QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, f.at(5.5, 6.5));
    EXPECT_DOUBLE_EQ(f.item("a")->el->x, 4.0);
    EXPECT_DOUBLE_EQ(f.item("b")->el->x, 8.5);
    EXPECT_DOUBLE_EQ(f.item("l")->el->x, 20);
    EXPECT_TRUE(f.scene.guides.empty());
}

TEST(ElementItem, HoverCursors)
{
    ViewFixture f(label(50, 30, 2.5, { element("a", 10, 10, 10, 6), element("b", 30, 10, 5, 5) }));
    ElementItem* a = f.item("a");
    struct Case {
        QPointF at;
        Qt::CursorShape want;
    };
    const Case sole[] = {
        { QPointF(10, 10), Qt::SizeFDiagCursor }, // 0: tl
        { QPointF(15, 10), Qt::SizeVerCursor }, // 1: t
        { QPointF(20, 10), Qt::SizeBDiagCursor }, // 2: tr
        { QPointF(20, 13), Qt::SizeHorCursor }, // 3: r
        { QPointF(20, 16), Qt::SizeFDiagCursor }, // 4: br
        { QPointF(10, 16), Qt::SizeBDiagCursor }, // 5: bl
        { QPointF(14, 13), Qt::SizeAllCursor }, // 6: inside, away from handles
    };
    a->setSelected(true);
    for (const Case& c : sole) {
        // The pointer first goes 3 mm away and then to the point under test, so that a fresh hover
        // move arrives there. The cursor is only worked out again on such a move, not when the
        // selection changes.
        QTest::mouseMove(f.viewport(), f.at(c.at.x() + 3, c.at.y() + 3));
        QTest::mouseMove(f.viewport(), f.at(c.at.x(), c.at.y()));
        EXPECT_EQ(a->cursor().shape(), c.want) << c.at.x() << "," << c.at.y();
    }
    f.item("b")->setSelected(true); // two selected: no resize cursor
    QTest::mouseMove(f.viewport(), f.at(11, 11));
    QTest::mouseMove(f.viewport(), f.at(10, 10));
    EXPECT_EQ(a->cursor().shape(), Qt::SizeAllCursor);
    f.item("b")->setSelected(false);
    a->el->locked = true;
    // Unlike handle_at(), the movable flag checked below follows the lock only after a sync.
    a->sync();
    QTest::mouseMove(f.viewport(), f.at(11, 11));
    QTest::mouseMove(f.viewport(), f.at(10, 10));
    EXPECT_EQ(a->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(a->flags() & QGraphicsItem::ItemIsMovable);
}

// An unselected element takes the mouse only within its own rectangle. Once selected its shape is
// wider, so that the outer half of a handle can be grabbed too; one pixel beyond the right edge
// tells the two apart.
TEST(ElementItem, PressJustOutsideHitsOnlyASelectedItem)
{
    ViewFixture f(label(50, 30, 2.5, { element("a", 10, 10, 10, 6) }));
    const QPointF outside = f.view.mapToScene(f.at(20, 13) + QPoint(1, 0));
    EXPECT_TRUE(f.scene.items(outside).isEmpty());
    f.item("a")->setSelected(true);
    EXPECT_EQ(f.scene.items(outside).size(), 1);
}

TEST(ElementItem, DoubleClickAsksForEditOnly)
{
    ViewFixture f(label(50, 30, 2.5, { element("a", 10, 10, 10, 6) }));
    QSignalSpy edit(&f.scene, &LabelScene::edit_requested);
    QSignalSpy changed(&f.scene, &LabelScene::changed);
    QTest::mouseDClick(f.viewport(), Qt::LeftButton, {}, f.at(12, 12));
    QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, f.at(12, 12)); // the double click leaves it down
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit.front().front().toString(), QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(f.item("a")->el->x, 10);
    EXPECT_FALSE(f.scene.moving);
}

// Where the context menu comes with the right press, the press has already started a move and
// given the item the mouse grab.
TEST(ElementItem, ContextMenuOnPressEndsTheMoveAndFreesTheGrab)
{
    ViewFixture f(label(50, 30, 2.5, { element("a", 10, 10, 10, 6), element("b", 30, 10, 5, 5) }));
    f.item("b")->setSelected(true);
    QSignalSpy context(&f.scene, &LabelScene::context_requested);
    QSignalSpy changed(&f.scene, &LabelScene::changed);
    QWindow* window = f.view.windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint press = f.viewport()->mapTo(&f.view, f.at(12, 12));
    // The press goes to the window and not to the viewport widget, because only then does Qt
    // itself derive the context menu event from it. For the same reason the position is given in
    // the view's coordinates.
    QTest::mousePress(window, Qt::RightButton, {}, press);
    ASSERT_EQ(context.count(), 1);
    EXPECT_EQ(context.front().front().toPoint(), window->mapToGlobal(press));
    EXPECT_EQ(f.scene.selected_elements(), std::vector<ElementPtr>({ f.item("a")->el }));
    EXPECT_FALSE(f.scene.moving);
    // A grab left behind would send the following mouse events to this element, and it would be
    // dragged by a click elsewhere.
    EXPECT_EQ(f.scene.mouseGrabberItem(), nullptr);
    // The menu took the release; the next click on empty canvas must not reach the element.
    const QPoint empty = f.viewport()->mapTo(&f.view, f.at(40, 25));
    QTest::mousePress(window, Qt::LeftButton, {}, empty);
    QTest::mouseMove(window, empty + QPoint(20, 10));
    QTest::mouseRelease(window, Qt::LeftButton, {}, empty + QPoint(20, 10));
    EXPECT_DOUBLE_EQ(f.item("a")->el->x, 10);
    EXPECT_TRUE(f.scene.selected_elements().empty());
    // The right press selected "a", and an ordinary release after such a press reports one change.
    // Ending the move through the menu must report none, as nothing was edited.
    EXPECT_EQ(changed.count(), 0);
    // A nudge the window makes afterwards is taken as given.
    f.item("a")->el->x = 10.1;
    f.item("a")->sync();
    EXPECT_DOUBLE_EQ(f.item("a")->pos().x(), 10.1);
    QTest::mouseRelease(window, Qt::RightButton, {}, press); // the release the menu swallowed
    EXPECT_EQ(changed.count(), 0);
}

TEST(ElementItem, PressPassesThroughTheThermalOverlay)
{
    ViewFixture f(label(50, 30, 2.5, { element("a", 10, 10, 10, 6) }));
    QImage raster(400, 240, QImage::Format_Grayscale8);
    raster.fill(255);
    // The overlay lies above the elements and covers the label, so the press reaches the element
    // only if the overlay takes no mouse buttons.
    f.scene.set_thermal(raster);
    QSignalSpy changed(&f.scene, &LabelScene::changed);
    QTest::mousePress(f.viewport(), Qt::LeftButton, {}, f.at(12, 12));
    EXPECT_TRUE(f.item("a")->isSelected());
    EXPECT_TRUE(f.scene.moving);
    QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, f.at(12, 12));
    EXPECT_EQ(changed.count(), 1); // the press selected it: no start entry
}

TEST(ElementItem, LostGrabEndsAResize)
{
    ViewFixture f(label(50, 30, 2.5, { element("a", 10, 10, 10, 6) }));
    ElementItem* a = f.item("a");
    a->setSelected(true);
    QSignalSpy changed(&f.scene, &LabelScene::changed);
    QTest::mousePress(f.viewport(), Qt::LeftButton, {}, f.at(20, 13));
    // The right edge would be at 25.2, within reach of the label centre at 25, so a guide is
    // showing when the grab is lost and the check for empty guides has something to prove.
    QTest::mouseMove(f.viewport(), f.at(25.2, 13));
    ASSERT_EQ(a->_resize, QStringLiteral("r"));
    // Losing the grab has to finish the resize just as a release does: the handle name and the
    // guides go, and the change is reported. The release that still arrives later must not report
    // it again.
    a->ungrabMouse(); // another window takes the mouse
    EXPECT_FALSE(a->_resize.has_value());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(f.scene.guides.empty());
    QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, f.at(25.2, 13));
    EXPECT_EQ(changed.count(), 1);
}

// The field name travels as UTF-8 bytes under FIELD_MIME, with "{{name}}" as plain text beside it
// for other drop targets. Reading it back returns nullopt when the format is absent or the bytes
// are not valid UTF-8.
TEST(FieldDrag, PayloadIsTheNameInUtf8)
{
    const QString name = QStringLiteral("מחיר \"מבצע\" 1");
    std::unique_ptr<QMimeData> data(field_mime_data(name));
    EXPECT_EQ(data->data(FIELD_MIME), name.toUtf8());
    EXPECT_EQ(data->text(), QStringLiteral("{{") + name + QStringLiteral("}}"));
    EXPECT_EQ(dropped_field_name(*data), name);

    QMimeData bad;
    // The first two bytes form a valid sequence, but 0xFF and 0xFE never occur in UTF-8. The whole
    // name is refused, not shortened or filled with replacement characters.
    bad.setData(FIELD_MIME, QByteArray("\xD7\x9E\xFF\xFE", 4));
    EXPECT_EQ(dropped_field_name(bad), std::nullopt);
    QMimeData cut;
    cut.setData(FIELD_MIME, QByteArray("\xD7", 1)); // a sequence cut short
    EXPECT_EQ(dropped_field_name(cut), std::nullopt);
    // Plain text that merely looks like a token is not taken for a field; only the format itself
    // counts.
    QMimeData text_only;
    text_only.setText(QStringLiteral("{{x}}"));
    EXPECT_EQ(dropped_field_name(text_only), std::nullopt);
    // A payload that is present but empty gives an empty name, which callers can tell apart from
    // nullopt.
    QMimeData empty;
    empty.setData(FIELD_MIME, QByteArray());
    EXPECT_EQ(dropped_field_name(empty), QString());
}

} // namespace
} // namespace orvanta
