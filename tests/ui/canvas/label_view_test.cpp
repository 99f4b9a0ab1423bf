/*
 * Drives a LabelView over a LabelScene with synthesized wheel, key, resize and drag events, then
 * checks the transform, the zoom and the emitted signals. Each test builds a ViewUnderTest, which
 * hands the scene a template and waits until the window is exposed before anything is measured.
 * Zoom is in pixels per mm and scene points are in mm, so a tolerance of 1 / zoom means one pixel.
 * Several tests turn on `auto_fit`: fit() leaves it on, a Ctrl-wheel step clears it, and a resize
 * refits while it is on.
 */
#include "ui/canvas/label_view.h"

#include "canvas_fixture.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/label_scene.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsPixmapItem>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

using namespace canvas_test;

// Owns the project, scene and view of one test. Members are destroyed in reverse order, so the
// view goes before its scene and the scene before the project whose address it was given; keep
// this order.
struct ViewUnderTest {
    Project project;
    LabelScene scene { [] { return Context(); } };
    LabelView view { &scene };

    // With scroll bars off and no frame, the viewport gets the full size passed in, which the fit
    // figures below count on. The wait uses EXPECT_TRUE because a constructor cannot hold a fatal
    // gtest assertion.
    explicit ViewUnderTest(TemplatePtr t, QSize size = QSize(860, 560))
    {
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scene.set_template(&project, std::move(t));
        view.resize(size);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QPointF scene_centre() const { return view.mapToScene(view.viewport()->rect().center()); }
    // Goes straight to the viewport, where a scroll area takes its wheel input. `angle` is in
    // eighths of a degree, so 120 is one notch of a common mouse wheel; the pixel delta stays
    // empty.
    void wheel(QPoint at, QPoint angle, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        QWheelEvent e(at, view.viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, mods,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &e);
    }
};

TEST(LabelView, SetUp)
{
    ViewUnderTest v(label(50, 30, 2.5));
    EXPECT_EQ(v.view.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(v.view.dragMode(), QGraphicsView::RubberBandDrag);
    EXPECT_EQ(v.view.frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(v.view.acceptDrops());
    EXPECT_TRUE(v.view.auto_fit);
}

TEST(LabelView, SetZoomClampsAndReportsAfterTheScene)
{
    ViewUnderTest v(label(50, 30, 2.5));
    std::vector<std::pair<double, double>> seen; // (signal value, scene zoom at that moment)
    // Reads the scene's zoom while the signal is being delivered: a view that emitted before
    // updating its scene would record an old second value.
    QObject::connect(
        &v.view, &LabelView::zoom_changed, [&](double ppm) { seen.emplace_back(ppm, v.scene.px_per_mm); });
    struct Case {
        double in, want;
    };
    // The range is 1 to 80, so 0.5 rises to 1 and 100 drops to 80. The repeated 80.0 shows that
    // setting an unchanged zoom still emits once.
    const Case cases[] = { { 0.5, 1.0 }, { 100, 80.0 }, { 80.0, 80.0 }, { 80.0, 80.0 }, { 12.5, 12.5 } };
    for (const Case& c : cases) {
        seen.clear();
        v.view.set_zoom(c.in);
        ASSERT_EQ(seen.size(), 1u) << c.in;
        EXPECT_EQ(seen.front(), std::make_pair(c.want, c.want));
        EXPECT_EQ(v.view.px_per_mm(), c.want);
        EXPECT_EQ(v.view.transform(), QTransform::fromScale(c.want, c.want));
    }
}

TEST(LabelView, FitChoosesTheZoomAndCentre)
{
    // Two 50 mm columns, a 2 mm gap and 1 mm at each side make a strip of 104 mm. A centre at x =
    // -1 puts it from -53 to 51, so the second column lies left of the first.
    auto roll = label(50, 25, 2.5);
    roll->columns = 2;
    roll->col_gap = 2;
    roll->side_margin = 1;
    roll->row_gap = 3;
    struct Case {
        TemplatePtr t;
        QSize viewport;
        double ppm;
        QPointF centre;
    };
    // A fit keeps 60 px free in each direction and takes the smaller ratio, held between 1 and 40.
    // Case 0 compares 800 / 50 = 16 with 500 / 30 = 16.7 and gives 16; case 3 gets 0.8 and rises
    // to 1. Case 4 has 50 - 60 = -10 px left, and a negative scale would mirror the view.
    const Case cases[] = {
        { label(50, 30, 2.5), QSize(860, 560), 16.0, QPointF(25, 15) }, // 0
        { label(10, 10, 1), QSize(860, 560), 40.0, QPointF(5, 5) }, // 1: capped at 40
        { label(400, 300, 2.5), QSize(860, 560), 500.0 / 300, QPointF(200, 150) }, // 2
        { label(1000, 600, 2.5), QSize(860, 560), 1.0, QPointF(500, 300) }, // 3: at least 1
        { label(50, 30, 2.5), QSize(50, 560), 1.0, QPointF(25, 15) }, // 4: a viewport under 60 px
        { roll, QSize(860, 560), 800.0 / 104, QPointF(-1, 12.5) }, // 5: the liner strip
        { label(0, 0, 0), QSize(860, 560), 40.0, QPointF(0, 0) }, // 6: zero size: no NaN
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ViewUnderTest v(c.t, c.viewport);
        v.view.fit();
        EXPECT_NEAR(v.view.px_per_mm(), c.ppm, 1e-9) << "case " << i;
        if (c.viewport.width() > 100) {
            const QPointF centre = v.scene_centre();
            EXPECT_NEAR(centre.x(), c.centre.x(), 1.0 / c.ppm) << "case " << i;
            EXPECT_NEAR(centre.y(), c.centre.y(), 1.0 / c.ppm) << "case " << i;
        }
        EXPECT_TRUE(v.view.auto_fit);
    }
}

TEST(LabelView, FitWithoutTemplateChangesNothing)
{
    ViewUnderTest v(nullptr);
    // Zoom 3 and a cleared flag are values that a fit would disturb. The spy comes after set_zoom,
    // so that signal is not counted.
    v.view.set_zoom(3);
    v.view.auto_fit = false;
    QSignalSpy zoom(&v.view, &LabelView::zoom_changed);
    v.view.fit();
    EXPECT_EQ(v.view.px_per_mm(), 3.0);
    EXPECT_FALSE(v.view.auto_fit);
    EXPECT_EQ(zoom.count(), 0);
}

TEST(LabelView, CtrlWheelStepsAndKeepsThePointUnderTheCursor)
{
    ViewUnderTest v(label(50, 30, 2.5));
    v.view.set_zoom(8);
    const QPoint at(300, 200);
    const QPointF under = v.view.mapToScene(at);
    v.wheel(at, QPoint(0, 120));
    // A notch multiplies by 1.15: 8 becomes 9.2, then 10.58. A notch back divides, so 8 becomes
    // 6.96 and not 8 * 0.85 = 6.8.
    EXPECT_NEAR(v.view.px_per_mm(), 9.2, 1e-9);
    EXPECT_FALSE(v.view.auto_fit);
    v.wheel(at, QPoint(0, 120));
    EXPECT_NEAR(v.view.px_per_mm(), 10.58, 1e-9);
    const QPointF after = v.view.mapToScene(at);
    EXPECT_NEAR(after.x(), under.x(), 1.0 / 8);
    EXPECT_NEAR(after.y(), under.y(), 1.0 / 8);

    v.view.set_zoom(8);
    v.wheel(at, QPoint(0, -120));
    EXPECT_NEAR(v.view.px_per_mm(), 8 / 1.15, 1e-9);
    v.view.set_zoom(8);
    v.wheel(at, QPoint(120, 0)); // a horizontal wheel zooms out
    EXPECT_NEAR(v.view.px_per_mm(), 8 / 1.15, 1e-9);

    v.view.set_zoom(80);
    QSignalSpy zoom(&v.view, &LabelView::zoom_changed);
    v.wheel(at, QPoint(0, 120));
    ASSERT_EQ(zoom.count(), 1);
    EXPECT_EQ(zoom.front().front().toDouble(), 80.0);

    // Without Ctrl the wheel scrolls and does not zoom.
    v.view.set_zoom(20);
    v.wheel(at, QPoint(0, -120), Qt::NoModifier);
    EXPECT_EQ(v.view.px_per_mm(), 20.0);
}

TEST(LabelView, ResizeRefitsOnlyWhileAutoFit)
{
    ViewUnderTest v(label(50, 30, 2.5));
    v.view.fit();
    v.view.resize(460, 560); // 400 / 50 = 8
    EXPECT_NEAR(v.view.px_per_mm(), 8.0, 1e-9);
    // Clears `auto_fit` and zooms from 8 to 9.2. A refit at 860 px would give 16, so an unchanged
    // 9.2 shows that the second resize left the zoom alone.
    v.wheel(QPoint(100, 100), QPoint(0, 120));
    const double zoomed = v.view.px_per_mm();
    v.view.resize(860, 560);
    EXPECT_EQ(v.view.px_per_mm(), zoomed);
}

TEST(LabelView, KeysNudgeDeleteAndClearSelection)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::optional<std::pair<double, double>> nudge;
        bool deletes;
    };
    const Case cases[] = {
        { Qt::Key_Right, {}, std::make_pair(0.5, 0.0), false }, // 0
        { Qt::Key_Right, Qt::ShiftModifier, std::make_pair(0.1, 0.0), false }, // 1
        { Qt::Key_Left, {}, std::make_pair(-0.5, 0.0), false }, // 2
        { Qt::Key_Up, {}, std::make_pair(0.0, -0.5), false }, // 3
        { Qt::Key_Down, Qt::ShiftModifier, std::make_pair(0.0, 0.1), false }, // 4
        { Qt::Key_Left, Qt::ControlModifier, std::make_pair(-0.5, 0.0), false }, // 5: Ctrl ignored
        { Qt::Key_Delete, {}, std::nullopt, true }, // 6
        { Qt::Key_Backspace, {}, std::nullopt, true }, // 7
        { Qt::Key_PageUp, {}, std::nullopt, false }, // 8
        { Qt::Key_A, {}, std::nullopt, false }, // 9
    };
    ViewUnderTest v(label(50, 30, 2.5, { element("a", 5, 5, 5, 5), element("b", 20, 5, 5, 5) }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        QSignalSpy nudge(&v.view, &LabelView::nudge);
        QSignalSpy deleted(&v.view, &LabelView::delete_pressed);
        QTest::keyClick(&v.view, c.key, c.mods);
        ASSERT_EQ(nudge.count(), c.nudge ? 1 : 0) << "case " << i;
        if (c.nudge) {
            EXPECT_DOUBLE_EQ(nudge.front()[0].toDouble(), c.nudge->first) << "case " << i;
            EXPECT_DOUBLE_EQ(nudge.front()[1].toDouble(), c.nudge->second) << "case " << i;
        }
        EXPECT_EQ(deleted.count(), c.deletes ? 1 : 0) << "case " << i;
    }

    v.scene.select_ids({ "a", "b" });
    // Made after select_ids, so it counts just what Escape causes: one change for both elements
    // together, not one for each.
    QSignalSpy selection(&v.scene, &QGraphicsScene::selectionChanged);
    QSignalSpy nudge(&v.view, &LabelView::nudge);
    QSignalSpy deleted(&v.view, &LabelView::delete_pressed);
    QTest::keyClick(&v.view, Qt::Key_Escape);
    EXPECT_TRUE(v.scene.selected_elements().empty());
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(nudge.count() + deleted.count(), 0);
}

// One drop and the element it should name. `offset_px` is added after mapping to the viewport, so
// 3 px stay 3 px at whatever zoom.
struct Drop {
    const char* what;
    QPointF at_mm;
    QPoint offset_px;
    const char* target; // element id, or nullptr
};

TEST(LabelView, FieldDropsNameTheElementUnderThePoint)
{
    auto text = element("text", 5, 5, 20, 8, "text");
    auto frame = element("frame", 3, 3, 25, 12, "rect"); // lies over the text
    auto locked = element("locked", 30, 5, 10, 5, "text");
    locked->locked = true;
    auto barcode = element("barcode", 5, 18, 20, 8, "barcode");
    auto line = element("line", 30, 20, 15, 1, "line");
    // The point (10, 8) of case 0 is inside both `text`, 5 to 25 by 5 to 13, and `frame`, 3 to 28
    // by 3 to 15. The drop has to look through the frame, because a rect or a line is not named as
    // a target.
    auto t = label(50, 30, 2.5, { text, frame, locked, barcode, line });
    ViewUnderTest v(t);
    // At 10 px per mm, the 3 px offset is 0.3 mm, just past the barcode's right edge at 5 + 20 =
    // 25.
    v.view.set_zoom(10);
    v.view.centerOn(25, 15);
    QImage overlay(400, 240, QImage::Format_Grayscale8);
    overlay.fill(255);
    v.scene.set_thermal(overlay); // lies over everything and is passed over

    const Drop drops[] = {
        { "frame over text", QPointF(10, 8), {}, "text" }, // 0
        { "locked text", QPointF(35, 7), {}, "locked" }, // 1
        { "3 px beside an unselected barcode", QPointF(25, 22), QPoint(3, 0), nullptr }, // 2
        { "line alone", QPointF(35, 20.5), {}, nullptr }, // 3
        { "outside the label", QPointF(-10, 40), {}, nullptr }, // 4
    };
    // Sends enter before drop, the order of a real drag, and returns whether the drop was
    // accepted. The events only borrow `data`: the caller owns it and keeps it alive during the
    // call.
    auto drop_at = [&](QPoint pixel, QMimeData* data) {
        QDragEnterEvent enter(pixel, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v.view.viewport(), &enter);
        QDropEvent drop(pixel, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v.view.viewport(), &drop);
        return drop.isAccepted();
    };
    for (const Drop& d : drops) {
        QSignalSpy dropped(&v.scene, &LabelScene::field_dropped);
        std::unique_ptr<QMimeData> data(field_mime_data(QStringLiteral("מחיר")));
        const QPoint pixel = v.view.mapFromScene(d.at_mm) + d.offset_px;
        EXPECT_TRUE(drop_at(pixel, data.get())) << d.what;
        ASSERT_EQ(dropped.count(), 1) << d.what;
        EXPECT_EQ(dropped.front()[0].toString(), QStringLiteral("מחיר"));
        // Computed from the pixel and not from `at_mm`, since mapFromScene rounds to whole pixels
        // and the offset moves the point.
        EXPECT_EQ(dropped.front()[1].toPointF(), v.view.mapToScene(pixel)) << d.what;
        const auto target = dropped.front()[2].value<ElementPtr>();
        EXPECT_EQ(target ? target->id : QString(), d.target ? QString::fromLatin1(d.target) : QString())
            << d.what;
    }

    // A selected barcode also takes a drop 3 px outside its edge.
    v.scene.select_ids({ "barcode" });
    QSignalSpy dropped(&v.scene, &LabelScene::field_dropped);
    std::unique_ptr<QMimeData> data(field_mime_data(QStringLiteral("code")));
    // The same spot as case 2, where the target was null; the selection is what makes the barcode
    // take it.
    drop_at(v.view.mapFromScene(QPointF(25, 22)) + QPoint(3, 0), data.get());
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.front()[2].value<ElementPtr>(), barcode);

    // Bytes that are not UTF-8 are no field name.
    QMimeData bad;
    bad.setData(FIELD_MIME, QByteArray("\xFF\xFE", 2));
    dropped.clear();
    drop_at(v.view.mapFromScene(QPointF(10, 8)), &bad);
    EXPECT_EQ(dropped.count(), 0);
}

TEST(LabelView, OnlyFieldDragsAreAccepted)
{
    ViewUnderTest v(label(50, 30, 2.5));
    std::unique_ptr<QMimeData> field(field_mime_data(QStringLiteral("x")));
    QMimeData text;
    text.setText(QStringLiteral("{{x}}"));
    const QPoint at(200, 200);
    QDragEnterEvent enter(at, Qt::CopyAction, field.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v.view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, field.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v.view.viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDragEnterEvent text_enter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v.view.viewport(), &text_enter);
    QDragMoveEvent text_move(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v.view.viewport(), &text_move);
    EXPECT_FALSE(text_move.isAccepted());
    // The drop is sent although the move was refused, so the view has to turn plain text down at
    // this stage as well.
    QSignalSpy dropped(&v.scene, &LabelScene::field_dropped);
    QDropEvent text_drop(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v.view.viewport(), &text_drop);
    EXPECT_EQ(dropped.count(), 0);
}

} // namespace
} // namespace orvanta
