/*
 * Checks the scene that holds a label's elements as items: building and rebuilding them, the
 * selection, the zoom, snapping with its guides, and how a move begins and ends. A rebuild
 * replaces the items but keeps the model's element objects, so tests look items up again by id
 * afterwards. Snapping tries the label's lines and the other elements first and falls back to a
 * 0.5 mm grid. begin_move() and end_move() work as a pair around a drag, and the flag between them
 * decides whether an item's new position is snapped.
 */
#include "ui/canvas/label_scene.h"

#include "canvas_fixture.h"
#include "ui/canvas/element_item.h"

#include <QCoreApplication>
#include <QGraphicsPixmapItem>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

using namespace canvas_test;

// The ids are sorted because QGraphicsScene returns selected items in no particular order;
// comparing them unsorted could fail at random.
QStringList selected_ids(const LabelScene& scene)
{
    QStringList ids;
    for (const ElementPtr& el : scene.selected_elements())
        ids << el->id;
    ids.sort();
    return ids;
}

// processEvents() alone does not carry out deleteLater() when no event loop is running, as in a
// test. The deferred deletes are therefore sent explicitly, after the other pending events have
// had their turn.
void run_deferred_deletes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(LabelScene, NewSceneDefaults)
{
    LabelScene scene([] { return Context(); });
    // Without a template the scale falls back to 203 dpi, about 7.99 printer dots per mm. This is
    // separate from px_per_mm, which is the zoom on the screen.
    EXPECT_NEAR(scene.k(), 203 / 25.4, 1e-12);
    EXPECT_EQ(scene.px_per_mm, 8.0);
    EXPECT_TRUE(scene.items().isEmpty());
    EXPECT_TRUE(scene.selected_elements().empty());
    EXPECT_FALSE(scene.moving);
    const QRectF before = scene.sceneRect();
    scene.update_scene_rect(); // without a template nothing changes
    EXPECT_EQ(scene.sceneRect(), before);
}

TEST(LabelScene, TemplateSetsItemsSceneRectAndScale)
{
    auto t = label(
        40, 30, 2, { element("a", 1, 1, 10, 5), element("b", 5, 5, 10, 5), element("c", 9, 9, 4, 4) });
    t->dpi = 300;
    SceneFixture f(t);
    // The scene is larger than the label by 30 mm on the left and right and 42 mm at the top and
    // bottom: 40 + 60 = 100 wide and 30 + 84 = 114 high.
    EXPECT_EQ(f.scene.sceneRect(), QRectF(-30, -42, 100, 114));
    EXPECT_NEAR(f.scene.k(), 300 / 25.4, 1e-12);
    ASSERT_EQ(f.scene.items_by_id.size(), 3u);
    const char* order[] = { "a", "b", "c" };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.scene.items_by_id[i].first, QString::fromLatin1(order[i]));
        // The stacking order is the element's index in the template, so later elements lie on top.
        EXPECT_EQ(f.scene.items_by_id[i].second->zValue(), i);
        EXPECT_EQ(f.scene.items_by_id[i].second->el, t->elements[i]) << "the item holds the model's object";
    }
    EXPECT_EQ(f.item("b")->pos(), QPointF(5, 5));
    // A resolution of 0 from a damaged file leaves a usable scale.
    t->dpi = 0;
    EXPECT_GT(f.scene.k(), 0);
}

TEST(LabelScene, RebuildKeepsOrSetsSelectionAndAnnouncesItOnce)
{
    struct Case {
        QStringList selected_before;
        QStringList keep;
        QStringList want;
    };
    const Case cases[] = {
        { { "a", "c" }, {}, { "a", "c" } }, // 0: no keep list keeps the selection by id
        { { "b" }, { "a" }, { "a" } }, // 1: a keep list replaces it
        { { "b" }, { "unknown" }, {} }, // 2: unknown ids select nothing
        { {}, {}, {} }, // 3: nothing selected stays so
    };
    for (const Case& c : cases) {
        SceneFixture f(label(
            40, 30, 2, { element("a", 1, 1, 5, 5), element("b", 10, 1, 5, 5), element("c", 20, 1, 5, 5) }));
        f.scene.select_ids(c.selected_before);
        // The spies start after select_ids(), so that its own signals are not counted.
        QSignalSpy selection(&f.scene, &QGraphicsScene::selectionChanged);
        QSignalSpy changed(&f.scene, &LabelScene::changed);
        f.scene.rebuild(c.keep);
        // Removing selected items and selecting new ones would each fire selectionChanged. The
        // rebuild has to replace these with a single signal at the end, and it sends that one even
        // in case 3, where nothing was or becomes selected.
        EXPECT_EQ(selection.count(), 1) << c.keep.join(",").toStdString();
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(selected_ids(f.scene), c.want);
        // Old items must have left the scene by now even though they are deleted later; otherwise
        // six would be found here.
        EXPECT_EQ(f.scene.items().size(), 3);
    }
}

TEST(LabelScene, RebuildDropsOverlayAndDeletesOldItemsOnlyLater)
{
    SceneFixture f(label(40, 30, 2, { element("a", 1, 1, 5, 5) }));
    QImage raster(320, 240, QImage::Format_Grayscale8);
    raster.fill(0);
    f.scene.set_thermal(raster);
    ASSERT_NE(f.scene.thermal_item, nullptr);
    EXPECT_EQ(f.scene.thermal_item->zValue(), 10000);
    // The overlay covers the label exactly: 320 dots at 203 dpi are 40.04 mm.
    EXPECT_NEAR(f.scene.thermal_item->sceneBoundingRect().width(), 320 / f.scene.k(), 1e-9);

    // A QPointer turns null when its object is destroyed, so the test can see the moment of
    // deletion without touching freed memory.
    QPointer<ElementItem> first = f.item("a");
    f.scene.rebuild();
    QPointer<ElementItem> second = f.item("a");
    f.scene.rebuild(); // two rebuilds in one turn of the event loop
    EXPECT_EQ(f.scene.thermal_item, nullptr);
    EXPECT_FALSE(f.scene.items().contains(first.data()));
    ASSERT_FALSE(first.isNull()) << "an old item lives until the event loop turns";
    ASSERT_FALSE(second.isNull());
    // Both generations must be held: the second rebuild has to add to the retired items and not
    // replace the first batch. Deleting at once would be dangerous when an item's own event
    // handler led to the rebuild.
    EXPECT_EQ(f.scene._retired.size(), 2u);
    run_deferred_deletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    // The list of retired items must be emptied as they die, or it would keep pointers to deleted
    // objects.
    EXPECT_TRUE(f.scene._retired.empty());
    EXPECT_NE(f.item("a"), nullptr);

    // A null image removes the overlay.
    f.scene.set_thermal(QImage());
    f.scene.set_thermal(QImage()); // twice: still no overlay, no fault
    EXPECT_EQ(f.scene.thermal_item, nullptr);
}

// With no template the items go, but the scene rectangle stays as it was, because there is no
// label size to compute a new one from.
TEST(LabelScene, RebuildWithoutTemplateEmptiesTheScene)
{
    SceneFixture f(label(40, 30, 2, { element("a", 1, 1, 5, 5) }));
    const QRectF rect = f.scene.sceneRect();
    f.scene.set_template(&f.project, nullptr);
    EXPECT_TRUE(f.scene.items().isEmpty());
    EXPECT_EQ(f.scene.sceneRect(), rect);
}

TEST(LabelScene, SelectIdsAndSelectedElements)
{
    SceneFixture f(label(40, 30, 2, { element("a", 1, 1, 5, 5), element("b", 10, 1, 5, 5) }));
    f.scene.select_ids({ "a", "b" });
    EXPECT_EQ(selected_ids(f.scene), QStringList({ "a", "b" }));
    // select_ids() replaces the selection and does not add to it, so a list of unknown ids clears
    // it.
    f.scene.select_ids({ "unknown" });
    EXPECT_TRUE(f.scene.selected_elements().empty());
}

TEST(LabelScene, ZoomRecomputesItemBounds)
{
    SceneFixture f(label(40, 30, 2, { element("a", 1, 1, 5, 5) }));
    ElementItem* item = f.item("a");
    EXPECT_NEAR(item->boundingRect().left(), -9.0 / 8, 1e-12);
    f.scene.zoom_changed(2.0);
    EXPECT_EQ(f.scene.px_per_mm, 2.0);
    EXPECT_NEAR(item->boundingRect().left(), -4.5, 1e-12);
    // In scene coordinates the margin is taken from the element's position: 1 - 4.5 = -3.5.
    EXPECT_NEAR(item->sceneBoundingRect().left(), 1 - 4.5, 1e-12);
}

TEST(LabelScene, ClearGuidesRepaintsOnlyWhenThereAreGuides)
{
    SceneFixture f(label(40, 30, 2));
    QCoreApplication::processEvents(); // the repaint of the first rebuild
    // LabelScene has a signal named changed of its own that hides the one in QGraphicsScene. The
    // cast and the overload pick the base signal, which reports repainted areas and is sent only
    // once events are processed.
    QSignalSpy repaint(
        static_cast<QGraphicsScene*>(&f.scene), qOverload<const QList<QRectF>&>(&QGraphicsScene::changed));
    f.scene.clear_guides();
    QCoreApplication::processEvents();
    EXPECT_EQ(repaint.count(), 0);
    f.scene.guides = { { QStringLiteral("x"), 20.0 } };
    f.scene.clear_guides();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.scene.guides.empty());
    EXPECT_EQ(repaint.count(), 1);
}

// Position snapping of a dragged item, on a 50 x 30 label with a 2.5 mm safe margin at 8 px/mm.
TEST(LabelScene, SnapPosSingleItemTargetsAndGrid)
{
    struct Case {
        double w, h;
        QPointF proposed;
        QPointF want;
        std::vector<Guide> guides;
    };
    const Case cases[] = {
        // 0: the centre 24.8 meets the label centre 25
        { 10, 4, QPointF(19.8, 5.3), QPointF(20, 5.5), { { "x", 25.0 } } },
        // 1: the left edge wins over the centre at equal distance
        { 5, 4, QPointF(0.25, 5.3), QPointF(0, 5.5), { { "x", 0.0 } } },
        // 2: nothing in reach: both axes on the grid, halves to even
        { 3, 3, QPointF(10.25, 7.75), QPointF(10, 8), {} },
        // 3: off the label the grid still applies at negative coordinates
        { 2, 2, QPointF(-3.3, -8.2), QPointF(-3.5, -8), {} },
        // 4: the top edge on the middle line, the left edge on the grid
        { 4, 4, QPointF(10.3, 15.4), QPointF(10.5, 15), { { "y", 15.0 } } },
        // 5: both axes snap, the x guide first
        { 10, 10, QPointF(20.5, 9.6), QPointF(20, 10), { { "x", 25.0 }, { "y", 15.0 } } },
        // 6: exactly tol (0.75 mm) away still snaps
        { 3, 3, QPointF(3.25, 10.25), QPointF(2.5, 10), { { "x", 2.5 } } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A new scene for each case keeps the guides of one case out of the next.
        SceneFixture f(label(50, 30, 2.5, { element("a", 5, 5, c.w, c.h) }));
        f.item("a")->setSelected(true);
        // In case 1 the left edge 0.25 is 0.25 from 0, and the centre 2.75 is just as far from the
        // margin at 2.5; the edge tested first wins. In case 2, 10.25 / 0.5 = 20.5 rounds to the
        // even 20, giving 10, and 7.75 / 0.5 = 15.5 rounds to 16, giving 8.
        const QPointF got = f.scene.snap_pos(f.item("a"), c.proposed);
        EXPECT_NEAR(got.x(), c.want.x(), 1e-9) << "case " << i;
        EXPECT_NEAR(got.y(), c.want.y(), 1e-9) << "case " << i;
        EXPECT_EQ(f.scene.guides, c.guides) << "case " << i;
    }
}

TEST(LabelScene, SnapPosAltAndMultipleSelection)
{
    SceneFixture f(label(50, 30, 2.5, { element("a", 3.2, 5, 3, 3), element("b", 7.3, 5, 3, 3) }));
    f.scene.guides = { { QStringLiteral("x"), 25.0 } };
    f.mods = Qt::AltModifier;
    // Alt switches off both the targets and the grid and clears guides left from an earlier step,
    // since they no longer describe the position.
    EXPECT_EQ(f.scene.snap_pos(f.item("a"), QPointF(10.26, 3.33)), QPointF(10.26, 3.33));
    EXPECT_TRUE(f.scene.guides.empty());

    f.mods = {};
    f.scene.select_ids({ "a", "b" });
    // This guide is planted to show that snapping a group neither sets nor clears guides. With
    // several items no single edge could stand for the whole group.
    f.scene.guides = { { QStringLiteral("y"), 1.0 } };
    // Each selected item lands on the grid by itself; the guides are left alone.
    EXPECT_EQ(f.scene.snap_pos(f.item("a"), QPointF(4.2, 6.1)), QPointF(4.0, 6.0));
    EXPECT_EQ(f.scene.snap_pos(f.item("b"), QPointF(8.3, 6.1)), QPointF(8.5, 6.0));
    EXPECT_EQ(f.scene.guides, std::vector<Guide>({ { "y", 1.0 } }));
    f.mods = Qt::AltModifier;
    EXPECT_EQ(f.scene.snap_pos(f.item("b"), QPointF(8.3, 6.1)), QPointF(8.3, 6.1));
}

// The label gives its edges, safe margins and centre, then each remaining element gives its start,
// middle and end, in template order. The moved item and anything selected are left out, because
// they travel along and would attract themselves. A locked element still serves as a target, and
// the repeated 20 is kept.
TEST(LabelScene, TargetsLeaveOutTheMovedAndTheSelectedItems)
{
    SceneFixture f(label(40, 30, 2,
        { element("moved", 1, 1, 4, 4), element("other", 10, 20, 6, 2), element("picked", 30, 5, 2, 2),
            element("locked", 20, 8, 4, 4) }));
    f.scene.items_by_id[3].second->el->locked = true;
    f.scene.select_ids({ "moved", "picked" });
    const SnapTargets targets = f.scene._targets(f.item("moved"));
    EXPECT_EQ(targets.xs, std::vector<double>({ 0, 2, 20, 38, 40, 10, 13, 16, 20, 22, 24 }));
    EXPECT_EQ(targets.ys, std::vector<double>({ 0, 2, 15, 28, 30, 20, 21, 22, 8, 10, 12 }));
}

TEST(LabelScene, SnapValueKeepsTheOtherAxisGuide)
{
    SceneFixture f(label(40, 30, 2, { element("a", 5, 5, 4, 4) }));
    ElementItem* a = f.item("a");
    struct Case {
        double v;
        const char* axis;
        bool snap;
        double want;
        std::vector<Guide> guides_after;
    };
    // The rows share one scene and must run in this order, as each starts from the guides the
    // previous one left. Row 0 also shows that the element's own right edge at 9 is no target: it
    // is only 0.3 mm from 9.3, yet the grid wins.
    const Case cases[] = {
        { 9.3, "x", true, 9.5, {} }, // 0: grid, no guide
        { 19.4, "x", true, 20.0, { { "x", 20.0 } } }, // 1: centre line
        { 14.6, "y", true, 15.0, { { "x", 20.0 }, { "y", 15.0 } } }, // 2: other axis kept
        { 12.34567, "x", false, 12.34567, { { "x", 20.0 }, { "y", 15.0 } } }, // 3: Alt: guides stay
        { 9.3, "x", true, 9.5, { { "y", 15.0 } } }, // 4: the x guide goes, the y guide stays
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_NEAR(f.scene.snap_value(c.v, QString::fromLatin1(c.axis), a, c.snap), c.want, 1e-12)
            << "case " << i;
        EXPECT_EQ(f.scene.guides, c.guides_after) << "case " << i;
    }
    f.scene.zoom_changed(5); // tol 1.2 mm: 0 and 2 are equally near 1.0
    // The reach is 6 pixels, so 6 / 5 = 1.2 mm here. With 0 and 2 both 1 mm away the first target
    // in the list is kept, so a later one must be strictly nearer to replace it.
    EXPECT_EQ(f.scene.snap_value(1.0, QStringLiteral("x"), a), 0.0);
    f.scene.zoom_changed(1); // tol 6 mm
    // 14.5 already lies on the grid, but the centre line at 20 is 5.5 mm away and within the reach
    // of 6 mm. A target takes precedence over the grid however close the grid is.
    EXPECT_EQ(f.scene.snap_value(14.5, QStringLiteral("x"), a), 20.0);
}

// end_move() rounds positions to three decimals and compares them with those begin_move() stored
// for the selected items. A difference is reported, and so is an element without a stored start,
// so a click on an unselected element counts as a change. In the third case rounding alone turns
// 10.12345 into 10.123 and is reported.
TEST(LabelScene, EndMoveReportsOnlyRealMoves)
{
    struct Case {
        const char* what;
        bool selected_before;
        double x_before;
        QPointF item_pos_at_release;
        int changed;
        double x_after;
    };
    const Case cases[] = {
        { "click on a selected element", true, 10, QPointF(10, 5), 0, 10 },
        { "click on an element the press selected", false, 10, QPointF(10, 5), 1, 10 },
        { "selected element with more than three decimals", true, 10.12345, QPointF(10.12345, 5), 1, 10.123 },
        { "drag back to the start", true, 10, QPointF(10, 5), 0, 10 },
        { "drag", true, 10, QPointF(12.5, 5), 1, 12.5 },
        { "drag to an unrounded spot", true, 10, QPointF(12.3456789, 5), 1, 12.346 },
    };
    for (const Case& c : cases) {
        SceneFixture f(label(40, 30, 2, { element("a", c.x_before, 5, 4, 4) }));
        ElementItem* a = f.item("a");
        if (c.selected_before) a->setSelected(true);
        f.scene.begin_move();
        // Selecting comes after begin_move(), the order of a real press. An element not selected
        // before therefore has no stored start.
        a->setSelected(true);
        // Where the drag left the item; placed without the drag's snapping.
        f.scene.moving = false;
        a->setPos(c.item_pos_at_release);
        f.scene.moving = true;
        f.scene.guides = { { QStringLiteral("x"), 1.0 } };
        QSignalSpy changed(&f.scene, &LabelScene::changed);
        f.scene.end_move();
        EXPECT_EQ(changed.count(), c.changed) << c.what;
        for (const QList<QVariant>& args : changed) // the change key is always none
            EXPECT_FALSE(args.front().value<std::optional<QString>>().has_value());
        EXPECT_DOUBLE_EQ(a->el->x, c.x_after) << c.what;
        EXPECT_FALSE(f.scene.moving);
        EXPECT_TRUE(f.scene.guides.empty());
        f.scene.end_move(); // a second release changes nothing
        EXPECT_EQ(changed.count(), c.changed) << c.what;
    }
}

// A release without a move under way must leave everything alone, even guides that something else
// has set.
TEST(LabelScene, EndMoveWithoutBeginDoesNothing)
{
    SceneFixture f(label(40, 30, 2, { element("a", 10, 5, 4, 4) }));
    f.item("a")->setSelected(true);
    f.scene.guides = { { QStringLiteral("x"), 1.0 } };
    QSignalSpy changed(&f.scene, &LabelScene::changed);
    f.scene.end_move();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(f.scene.guides.size(), 1u);
}

// A rebuild in the middle of a drag drops the items being dragged, and their release may never
// come. It therefore has to end the move itself, or the scene would go on snapping each position
// set later.
TEST(LabelScene, RebuildEndsAPendingMove)
{
    SceneFixture f(label(40, 30, 2, { element("a", 10.3, 5, 4, 4) }));
    f.item("a")->setSelected(true);
    f.scene.begin_move();
    f.scene.guides = { { QStringLiteral("x"), 1.0 } };
    f.scene.rebuild();
    EXPECT_FALSE(f.scene.moving);
    EXPECT_TRUE(f.scene.guides.empty());
    // A position the window sets afterwards is taken as given, not snapped to the grid.
    f.item("a")->el->x = 10.1;
    f.item("a")->sync();
    EXPECT_DOUBLE_EQ(f.item("a")->pos().x(), 10.1);
}

TEST(LabelScene, RebuildReannouncesTheSceneRect)
{
    SceneFixture f(label(40, 30, 2));
    QSignalSpy rect(&f.scene, &QGraphicsScene::sceneRectChanged);
    // The width is written into the template directly, which the scene does not notice until the
    // rebuild. The new rectangle is 60 + 2 * 30 = 120 wide, and its signal lets views adapt.
    f.scene.tpl->width = 60;
    f.scene.rebuild();
    ASSERT_EQ(rect.count(), 1);
    EXPECT_EQ(rect.front().front().toRectF(), QRectF(-30, -42, 120, 114));
}

} // namespace
} // namespace orvanta
