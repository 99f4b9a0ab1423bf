#include "core/canvas/canvas_geometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

struct Stock {
    double width, height;
    int columns;
    double col_gap, side_margin, row_gap;
    const char* fill_order;
};

Template make_template(const Stock& s)
{
    Template t;
    t.width = s.width;
    t.height = s.height;
    t.columns = s.columns;
    t.col_gap = s.col_gap;
    t.side_margin = s.side_margin;
    t.row_gap = s.row_gap;
    t.fill_order = QString::fromLatin1(s.fill_order);
    return t;
}

void expect_rect(const QRectF& got, const QRectF& want, const char* what)
{
    EXPECT_NEAR(got.left(), want.left(), 1e-9) << what;
    EXPECT_NEAR(got.top(), want.top(), 1e-9) << what;
    EXPECT_NEAR(got.right(), want.right(), 1e-9) << what;
    EXPECT_NEAR(got.bottom(), want.bottom(), 1e-9) << what;
}

TEST(CanvasGeometry, LinerStripSceneAndFitRectangles)
{
    struct Case {
        Stock stock;
        QRectF strip, scene, fit; // fit as (left, top, right, bottom) through QRectF(QPointF, QPointF)
    };
    const Case cases[] = {
        // 0: two columns filled from the right: the second column lies to the left of the label
        { { 50, 30, 2, 3, 2, 3, "rtl" }, QRectF(-55, -12, 107, 54), QRectF(-85, -42, 167, 114),
            QRectF(QPointF(-55, -6.6), QPointF(52, 36.6)) },
        // 1: one column without side margin: the fit shows the label alone
        { { 40, 30, 1, 3, 0, 3, "rtl" }, QRectF(0, -12, 40, 54), QRectF(-30, -42, 100, 114),
            QRectF(0, 0, 40, 30) },
        // 2: a low label peeks 45 % of its height
        { { 40, 10, 1, 3, 0, 3, "rtl" }, QRectF(0, -7.5, 40, 25), QRectF(-30, -37.5, 100, 85),
            QRectF(0, 0, 40, 10) },
        // 3: the fit trims 60 % of the peek off a 20 mm label on a side-margined liner
        { { 40, 20, 1, 3, 1, 3, "rtl" }, QRectF(-1, -12, 42, 44), QRectF(-31, -42, 102, 104),
            QRectF(QPointF(-1, -6.6), QPointF(41, 26.6)) },
        // 4: the peek is capped at 9 mm and so is the trim: a tall label stays whole in the fit
        { { 50, 100, 1, 3, 1, 3, "rtl" }, QRectF(-1, -12, 52, 124), QRectF(-31, -42, 112, 184),
            QRectF(QPointF(-1, -6.6), QPointF(51, 106.6)) },
        // 5: the 50 x 25 two-column roll filled from the right
        { { 50, 25, 2, 2, 1, 3, "rtl" }, QRectF(-53, -12, 104, 49), QRectF(-83, -42, 164, 109),
            QRectF(QPointF(-53, -6.6), QPointF(51, 31.6)) },
        // 6: the same roll filled from the left: the neighbour lies to the right
        { { 50, 25, 2, 2, 1, 3, "ltr" }, QRectF(-1, -12, 104, 49), QRectF(-31, -42, 164, 109),
            QRectF(QPointF(-1, -6.6), QPointF(103, 31.6)) },
    };
    for (const Case& c : cases) {
        const Template t = make_template(c.stock);
        expect_rect(stock_rect(t), c.strip, "strip");
        expect_rect(canvas_scene_rect(t), c.scene, "scene");
        expect_rect(fit_rect(t), c.fit, "fit");
    }
}

TEST(CanvasGeometry, FitZoomStaysWithinLimits)
{
    struct Case {
        QRectF rect;
        double vw, vh, ppm;
    };
    const Case cases[] = {
        { QRectF(0, 0, 50, 30), 860, 560, 16.0 }, // 0: width decides
        { QRectF(0, 0, 10, 10), 860, 560, 40.0 }, // 1: capped at 40, not 50
        { QRectF(0, 0, 400, 300), 860, 560, 500.0 / 300 }, // 2: height decides
        { QRectF(0, 0, 1000, 600), 860, 560, 1.0 }, // 3: never below 1
        { QRectF(0, 0, 50, 30), 60, 560, 1.0 }, // 4: a viewport no wider than the margin
        { QRectF(QPointF(-53, -6.6), QPointF(51, 31.6)), 860, 560, 800.0 / 104 }, // 5: the liner strip
        { QRectF(0, 0, 0, 0), 860, 560, 40.0 }, // 6: a template of zero size gives no NaN
        { QRectF(0, 0, 0, 30), 860, 560, 500.0 / 30 }, // 7: a zero width does not limit
        { QRectF(0, 0, -5, -5), 860, 560, 40.0 }, // 8: negative sizes from a damaged file
    };
    for (const Case& c : cases)
        EXPECT_NEAR(fit_zoom(c.rect, c.vw, c.vh), c.ppm, 1e-9) << c.rect.width() << "x" << c.rect.height();
}

TEST(CanvasGeometry, ZoomClampAndDotsPerMillimetre)
{
    EXPECT_EQ(clamp_zoom(0.5), 1.0);
    EXPECT_EQ(clamp_zoom(100), 80.0);
    EXPECT_EQ(clamp_zoom(80.0), 80.0);
    EXPECT_EQ(clamp_zoom(std::nan("")), 1.0);
    EXPECT_NEAR(canvas_dots_per_mm(203), 7.992, 1e-3);
    EXPECT_NEAR(canvas_dots_per_mm(300), 11.811, 1e-3);
    // A resolution of zero or below from a damaged file must not make the scale 0 or negative.
    EXPECT_NEAR(canvas_dots_per_mm(0), 7.992, 1e-3);
    EXPECT_NEAR(canvas_dots_per_mm(-300), 7.992, 1e-3);
}

TEST(CanvasGeometry, GridSnapRoundsHalvesToEven)
{
    struct Case {
        double in, out;
    };
    const Case cases[] = {
        { 9.3, 9.5 }, // 0
        { 0.25, 0.0 }, // 1: 0.5 steps, even 0
        { 0.75, 1.0 }, // 2: 1.5 steps, even 2
        { 1.25, 1.0 }, // 3
        { 1.75, 2.0 }, // 4
        { -0.25, 0.0 }, // 5
        { 10.25, 10.0 }, // 6
        { 10.75, 11.0 }, // 7
        { -3.3, -3.5 }, // 8: off the label too
        { 12.0, 12.0 }, // 9
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(snap_grid(c.in), c.out) << c.in;
}

TEST(CanvasGeometry, BestOffsetPicksNearestThenEarliest)
{
    const SnapTargets label = label_targets(50, 30, 2.5);
    const SnapTargets narrow_margin = label_targets(50, 30, 1.0);
    const SnapTargets forty = label_targets(40, 30, 2.0);
    SnapTargets with_box = forty; // another element from 10 to 18 mm: 0, 2, 20, 38, 40, 10, 14, 18
    add_box_targets(with_box, QRectF(10, 5, 8, 4));
    struct Case {
        std::vector<double> vals;
        std::vector<double> cands;
        double tol;
        std::optional<SnapHit> want;
    };
    const Case cases[] = {
        // 0: the centre of a 10 mm element at 19.8 meets the label centre 25
        { { 19.8, 24.8, 29.8 }, label.xs, 0.75, SnapHit { 0.2, 25 } },
        // 1: left edge 0.25 from 0 and centre 0.25 from the margin 2.5: the left edge wins
        { { 0.25, 2.75, 5.25 }, label.xs, 0.75, SnapHit { -0.25, 0 } },
        // 2: left edge halfway between 0 and the margin 1.0: the earlier target wins
        { { 0.5, 2.5, 4.5 }, narrow_margin.xs, 0.75, SnapHit { -0.5, 0 } },
        // 3: nothing in reach
        { { 10.25, 11.75, 13.25 }, label.xs, 0.75, std::nullopt },
        // 4: a target exactly tol away is taken
        { { 5.75 }, { 5.0 }, 0.75, SnapHit { -0.75, 5.0 } },
        // 5: a hair farther is not
        { { 5.76 }, { 5.0 }, 0.75, std::nullopt },
        // 6: a 10 mm element at 14.6 on a 40 mm label: only the centre reaches 20
        { { 14.6, 19.6, 24.6 }, forty.xs, 0.75, SnapHit { 0.4, 20 } },
        // 7: left and right edges equally near different targets: the left edge's pair
        { { 9.7, 15.0, 20.3 }, { 10.0, 20.0 }, 0.75, SnapHit { 0.3, 10.0 } },
        // 8: at 1 px/mm the reach is 6 mm
        { { 19.0 }, { 25.0 }, 6.0, SnapHit { 6.0, 25.0 } },
        // 9: 20 (1.2 away) and another element's right edge 18 (0.8 away) in reach: the nearer,
        // though listed later
        { { 18.8 }, with_box.xs, 1.5, SnapHit { -0.8, 18 } },
        // 10: the same two targets, now the label centre nearer
        { { 19.3 }, with_box.xs, 1.5, SnapHit { 0.7, 20 } },
        // 11: the left edge reaches 14 (0.6) but the centre reaches 20 (0.4): the centre's pair
        { { 14.6, 19.6, 24.6 }, with_box.xs, 0.75, SnapHit { 0.4, 20 } },
        // 12: left 0.6 from 10, centre 0.35 from 14, right 0.1 from 18: the right edge's pair
        { { 9.4, 13.65, 17.9 }, with_box.xs, 0.75, SnapHit { 0.1, 18 } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto got = best_offset(c.vals, c.cands, c.tol);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << "case " << i;
        if (!got) continue;
        EXPECT_NEAR(got->offset, c.want->offset, 1e-9) << "case " << i;
        EXPECT_DOUBLE_EQ(got->target, c.want->target) << "case " << i;
    }
}

TEST(CanvasGeometry, NearestTargetOfOneEdge)
{
    const SnapTargets label = label_targets(40, 30, 2.0);
    struct Case {
        double v, tol;
        std::optional<double> want;
    };
    const Case cases[] = {
        { 9.3, 0.75, std::nullopt }, // 0: falls to the grid
        { 19.4, 0.75, 20.0 }, // 1: the centre line
        { 1.0, 1.2, 0.0 }, // 2: 0 and 2 equally near at zoom 5: the earlier
        { 2.75, 0.75, 2.0 }, // 3: exactly tol
        { 2.76, 0.75, std::nullopt }, // 4
        { 1.3, 1.5, 2.0 }, // 5: 0 (1.3) and 2 (0.7) in reach: the nearer, though later
        { 0.6, 1.5, 0.0 }, // 6: 0 (0.6) and 2 (1.4) in reach: the nearer, the earlier
        { 38.9, 1.2, 38.0 }, // 7: 38 (0.9) before 40 (1.1)
        { 39.2, 1.2, 40.0 }, // 8: 40 (0.8) after 38 (1.2)
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearest_target(c.v, label.xs, c.tol), c.want) << c.v;
}

TEST(CanvasGeometry, HandleHitZones)
{
    // At 8 px/mm a handle is 7 px = 0.875 mm, its hit zone 11.2 px = 1.4 mm.
    const auto squares = handle_squares(20, 10, 8);
    ASSERT_EQ(squares.size(), 8u);
    for (size_t i = 0; i < squares.size(); ++i)
        EXPECT_EQ(squares[i].first, HANDLES[i]);
    EXPECT_NEAR(squares[0].second.width(), 0.875, 1e-12);
    EXPECT_EQ(squares[4].second.center(), QPointF(20, 10));
    EXPECT_EQ(squares[7].second.center(), QPointF(0, 5));
    EXPECT_NEAR(handle_squares(20, 10, 0.0)[0].second.width(), 70.0, 1e-9); // floor at 0.1 px/mm
    EXPECT_NEAR(handle_squares(20, 10, 1.0)[0].second.width(), 7.0, 1e-12);

    struct Case {
        double w, h, ppm;
        QPointF at;
        std::optional<QString> want;
    };
    const double px = 1.0 / 8;
    const Case cases[] = {
        { 20, 10, 8, QPointF(-5 * px, -5 * px), QStringLiteral("tl") }, // 0: 5 px out on both axes
        { 20, 10, 8, QPointF(-6 * px, 0), std::nullopt }, // 1: 6 px out
        { 20, 10, 8, QPointF(0, -6 * px), std::nullopt }, // 2
        { 20, 10, 8, QPointF(20, 5), QStringLiteral("r") }, // 3
        { 20, 10, 8, QPointF(10, 10.5), QStringLiteral("b") }, // 4
        { 20, 10, 8, QPointF(10, 5), std::nullopt }, // 5: the middle of the box
        { 2, 2, 8, QPointF(0.5, 0), QStringLiteral("tl") }, // 6: tl and t overlap: tl first
        { 2, 2, 8, QPointF(1.5, 0), QStringLiteral("t") }, // 7: t and tr overlap: t first
        { 0, 0, 8, QPointF(0.6, 0.6), QStringLiteral("tl") }, // 8: zero box: every handle at one point
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(handle_under(c.w, c.h, c.ppm, c.at), c.want) << "case " << i;
    }
}

TEST(CanvasGeometry, ResizeStepsKeepMinimumAndRatio)
{
    const EdgeSnap exact = [](double v, const QString&) { return v; };
    const EdgeSnap grid = [](double v, const QString&) { return snap_grid(v); };
    struct Case {
        QRectF r0;
        const char* handle;
        QPointF d;
        bool shift;
        const EdgeSnap* snap;
        QRectF want;
    };
    const Case cases[] = {
        // 0: the right edge dragged past the left stops 0.8 mm after it
        { QRectF(10, 5, 20, 10), "r", QPointF(-25, 0), false, &exact, QRectF(10, 5, 0.8, 10) },
        // 1: the left edge dragged past the right stops 0.8 mm before it
        { QRectF(10, 5, 20, 10), "l", QPointF(40, 0), false, &exact, QRectF(29.2, 5, 0.8, 10) },
        // 2: br with Shift on 20 x 10 to a width of 30: height 15, top kept
        { QRectF(10, 5, 20, 10), "br", QPointF(10, 2), true, &grid, QRectF(10, 5, 30, 15) },
        // 3: tl with Shift: the bottom stays and the top follows the width
        { QRectF(10, 5, 20, 10), "tl", QPointF(-10, 3), true, &grid, QRectF(0, 0, 30, 15) },
        // 4: Shift on an edge handle changes nothing
        { QRectF(10, 5, 20, 10), "r", QPointF(5, 3), true, &grid, QRectF(10, 5, 25, 10) },
        // 5: the ratio asks for a height under the minimum: the minimum wins
        { QRectF(10, 5, 20, 1), "br", QPointF(-15, 0), true, &grid, QRectF(10, 5, 5, 0.8) },
        // 6: Alt: the edge follows the pointer unrounded
        { QRectF(0, 0, 12.3, 5), "r", QPointF(0.04567, 0), false, &exact, QRectF(0, 0, 12.34567, 5) },
        // 7: a start box of zero height keeps no ratio (no division by zero)
        { QRectF(10, 5, 20, 0), "br", QPointF(10, 0), true, &exact, QRectF(10, 5, 30, 0.8) },
        // 8: a start box of zero width keeps no ratio either
        { QRectF(10, 5, 0, 10), "br", QPointF(10, 0), true, &exact, QRectF(10, 5, 10, 10) },
        // 9: the bottom edge moved up past the top
        { QRectF(10, 5, 20, 10), "b", QPointF(0, -20), false, &exact, QRectF(10, 5, 20, 0.8) },
        // 10: the top edge moved down past the bottom
        { QRectF(10, 5, 20, 10), "t", QPointF(0, 20), false, &exact, QRectF(10, 14.2, 20, 0.8) },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QRectF got = resize_box(c.r0, QString::fromLatin1(c.handle), c.d, c.shift, *c.snap);
        EXPECT_NEAR(got.x(), c.want.x(), 1e-9) << "case " << i;
        EXPECT_NEAR(got.y(), c.want.y(), 1e-9) << "case " << i;
        EXPECT_NEAR(got.width(), c.want.width(), 1e-9) << "case " << i;
        EXPECT_NEAR(got.height(), c.want.height(), 1e-9) << "case " << i;
        EXPECT_TRUE(std::isfinite(got.width()) && std::isfinite(got.height())) << "case " << i;
    }
}

TEST(CanvasGeometry, ResizeSnapsEachMovedEdgeOnItsAxis)
{
    std::vector<std::pair<double, QString>> calls;
    const EdgeSnap record = [&](double v, const QString& axis) {
        calls.emplace_back(v, axis);
        return v;
    };
    resize_box(QRectF(10, 5, 20, 10), QStringLiteral("tl"), QPointF(1, 2), false, record);
    const std::vector<std::pair<double, QString>> want
        = { { 11, QStringLiteral("x") }, { 7, QStringLiteral("y") } };
    EXPECT_EQ(calls, want);
}

TEST(CanvasGeometry, GridAndRulerSteps)
{
    struct GridCase {
        double ppm, step;
    };
    const GridCase grid_cases[] = { { 7, 1 }, { 6.99, 5 }, { 2.5, 5 }, { 2.49, 10 }, { 0, 10 }, { 80, 1 } };
    for (const GridCase& c : grid_cases)
        EXPECT_EQ(grid_step(c.ppm), c.step) << c.ppm;

    EXPECT_EQ(grid_lines(50, 5).size(), 9u); // no line on the label's edges
    const auto lines = grid_lines(52.5, 5);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_DOUBLE_EQ(lines.back(), 50.0);
    EXPECT_TRUE(grid_lines(50, 0).empty());
    EXPECT_TRUE(grid_lines(-5, 1).empty());

    struct RulerCase {
        double ppm;
        RulerSteps steps;
    };
    const RulerCase ruler_cases[] = {
        { 5, { 1, 10 } },
        { 4.99, { 5, 10 } },
        { 1.6, { 5, 10 } },
        { 1.59, { 10, 10 } },
        { 9, { 1, 5 } },
        { 8.99, { 1, 10 } },
    };
    for (const RulerCase& c : ruler_cases)
        EXPECT_EQ(ruler_steps(c.ppm), c.steps) << c.ppm;

    EXPECT_EQ(ruler_mark_length(10, true), 9);
    EXPECT_EQ(ruler_mark_length(15, false), 5);
    EXPECT_EQ(ruler_mark_length(-5, false), 5);
    EXPECT_EQ(ruler_mark_length(7, false), 3);
    EXPECT_EQ(ruler_mark_length(-7, false), 3);
    // Origin at pixel 30 on a 500 px ruler at 10 px/mm: from -3 - 1 to 47 + 1.
    EXPECT_EQ(ruler_range(30, 500, 10), std::make_pair(-4, 48));
    // Scrolled out to the left: the first candidate lies beyond the visible start.
    EXPECT_EQ(ruler_range(-125, 500, 10), std::make_pair(11, 63));
}

} // namespace
} // namespace orvanta
