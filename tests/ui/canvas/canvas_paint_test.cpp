// What the canvas paints, sampled from the pixels of a shown view.
#include "canvas_fixture.h"
#include "ui/canvas/element_item.h"
#include "ui/canvas/label_scene.h"
#include "ui/canvas/label_view.h"
#include "ui/theme/theme.h"

#include <QImage>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

using namespace canvas_test;

// Largest channel difference between two colours.
int colour_distance(QRgb a, QRgb b)
{
    // Taking the largest difference instead of a sum makes a tolerance hold for red, green and
    // blue separately: white against the liner #F4F1E8 differs by 11, 14 and 23, so the distance
    // is 23. Alpha is not compared.
    return std::max(
        { std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

// Whether a pixel of the 3 x 3 block around p is within tol of the colour (thin antialiased
// strokes rarely cover one pixel whole).
bool near_colour(const QImage& image, QPoint p, QRgb colour, int tol)
{
    // The comparison is strict, so a tol of 0 matches nothing. The point must lie at least one
    // pixel inside the image, since its neighbours are read without a bounds check.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (colour_distance(image.pixel(p + QPoint(dx, dy)), colour) < tol) return true;
    return false;
}

// Hue tests for thin lines whose antialiased pixels are paler than their pen: the canvas greys
// and the label's white have red, green and blue within a few steps of each other.
bool pinkish(QRgb c)
{
    // The difference is signed, so white and neutral greys give about 0 and a pixel with more
    // green than red gives a negative value.
    return qRed(c) - qGreen(c) > 15;
}
bool accent_blue(QRgb c)
{
    // The liner colour #F4F1E8 gives 232 - 244 = -12 here, well away from the limit of 40.
    return qBlue(c) - qRed(c) > 40;
}

// The test is a plain function pointer, so one of the hue tests above can be passed by name. As in
// near_colour, p needs a margin of one pixel inside the image.
bool any_in_block(const QImage& image, QPoint p, bool (*test)(QRgb))
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (test(image.pixel(p + QPoint(dx, dy)))) return true;
    return false;
}

// A real LabelView on its own scene, brought to a known zoom and centre so that millimetre
// positions can be looked up in a grabbed picture. The member order matters: the scene is built
// before the view that points to it, and the view is destroyed first.
struct PaintedView {
    Project project;
    LabelScene scene { [] { return Context(); } };
    LabelView view { &scene };

    PaintedView(TemplatePtr t, double ppm, QPointF centre, QSize size = QSize(900, 600))
    {
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Automatic fitting is switched off before the view is shown and again once it is exposed,
        // so that the zoom and centre requested below are set with it off.
        view.auto_fit = false;
        scene.set_template(&project, std::move(t));
        view.resize(size);
        view.show();
        // Centring depends on the viewport's size, so zoom and scroll position are set after the
        // window has been exposed at its requested size.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.auto_fit = false;
        view.set_zoom(ppm);
        view.centerOn(centre);
    }
    QImage grab()
    {
        // The picture covers just the viewport, so at a device pixel ratio of 1 the positions
        // returned by px() index straight into it.
        QImage image = view.viewport()->grab().toImage();
        if (qEnvironmentVariableIsSet("CANVAS_DUMP"))
            image.save(QStringLiteral("/tmp/canvas_dump_%1.png").arg(++dumps));
        return image;
    }
    // Shared by the views of a whole run, so that each dump gets a number of its own instead of
    // replacing the one before.
    static inline int dumps = 0;
    // The result holds for the current zoom and scroll position. A picture grabbed before either
    // changed must not be read with positions computed afterwards.
    QPoint px(double x_mm, double y_mm) const { return view.mapFromScene(QPointF(x_mm, y_mm)); }
    QRgb at(const QImage& image, double x_mm, double y_mm) const { return image.pixel(px(x_mm, y_mm)); }
};

// Two 50 mm columns, a 2 mm gap and 1 mm side margins make a strip 104 mm wide, and rows repeat
// every 25 + 3 = 28 mm. The label being edited keeps its origin at 0, so the fill order decides on
// which side the neighbour lies: from -52 to -2 mm for "rtl", from 52 to 102 mm for "ltr".
TemplatePtr roll(const char* fill_order)
{
    auto t = label(50, 25, 0);
    t->columns = 2;
    t->col_gap = 2;
    t->side_margin = 1;
    t->row_gap = 3;
    t->fill_order = QString::fromLatin1(fill_order);
    return t;
}

TEST(CanvasPaint, LinerStripWithNeighbouringLabels)
{
    const QRgb canvas = QColor(theme::CANVAS).rgb();
    const QRgb liner = QColor(QStringLiteral("#F4F1E8")).rgb();
    const QRgb white = qRgb(255, 255, 255);
    struct Sample {
        const char* fill_order;
        QPointF at;
        QRgb want;
        const char* what;
    };
    // For "rtl" the strip runs from -53 to 51 mm, which is why -54 and 52 are expected to be bare
    // canvas. By the row pitch the row above would cover -28 to -3 mm, yet canvas is expected at
    // -13: the strip shows a part of the neighbouring rows, not whole ones.
    const Sample samples[] = {
        { "rtl", QPointF(-1, 12), liner, "gap between the columns" }, // 0
        { "rtl", QPointF(-27, 12.3), white, "the neighbour in the label's row, to the left" }, // 1
        { "rtl", QPointF(-54, 12), canvas, "left of the strip" }, // 2
        { "rtl", QPointF(52, 12), canvas, "right of the strip" }, // 3
        { "rtl", QPointF(25.3, -7.3), white, "the row above, inside the strip" }, // 4
        { "rtl", QPointF(25, -1.5), liner, "the row gap" }, // 5
        { "rtl", QPointF(25, -13), canvas, "above the strip" }, // 6
        { "rtl", QPointF(25.3, 34.7), white, "the row below" }, // 7
        { "ltr", QPointF(77.3, 12.3), white, "the neighbour lies to the right" }, // 8
        { "ltr", QPointF(-27, 12), canvas, "nothing to the left" }, // 9
    };
    for (const Sample& s : samples) {
        // At 4 px per mm the 900 x 600 view spans 225 x 150 mm around the label's centre, so x
        // runs from -87.5 to 137.5 mm and the farthest samples, at -54 and 77.3, stay inside the
        // picture.
        PaintedView v(roll(s.fill_order), 4, QPointF(25, 12.5));
        const QImage image = v.grab();
        EXPECT_LE(colour_distance(v.at(image, s.at.x(), s.at.y()), s.want), 2)
            << s.fill_order << ": " << s.what;
    }
}

TEST(CanvasPaint, GhostFadesIntoTheNeighbours)
{
    PaintedView v(roll("rtl"), 6, QPointF(25, 12.5));
    // 400 x 200 has the same 2:1 shape as the 50 x 25 mm label.
    QImage ghost(400, 200, QImage::Format_Grayscale8);
    ghost.fill(0);
    v.scene.ghost = ghost;
    // The ghost is assigned as a plain member, so the repaint is requested by hand.
    v.scene.update();
    const QImage image = v.grab();
    // Black at opacity 0.32 over white: about 255 * 0.68.
    const QRgb neighbour = v.at(image, -27, 12.3);
    // The blend is a neutral grey, so one channel is enough: 255 * 0.68 = 173.4, with 6 steps of
    // room either way.
    EXPECT_NEAR(qRed(neighbour), 173, 6);
    // The label itself never shows the ghost.
    EXPECT_LE(colour_distance(v.at(image, 25.3, 12.3), qRgb(255, 255, 255)), 2);
}

TEST(CanvasPaint, SingleLabelHasShadowAndNoStrip)
{
    // The template keeps its default roll settings here, unlike the one from roll(). The shadow is
    // sampled at pixel offsets from the label's edges, 2 px below and 3 px above, while the liner
    // check looks 5 mm, or 40 px, above the label.
    PaintedView v(label(50, 30, 0), 8, QPointF(25, 15));
    const QImage image = v.grab();
    const QRgb canvas = QColor(theme::CANVAS).rgb();
    EXPECT_LE(colour_distance(v.at(image, 25, -5), canvas), 1) << "no liner above";
    const QRgb below = image.pixel(v.px(25, 30) + QPoint(0, 2));
    EXPECT_LT(qRed(below), qRed(canvas)) << "the shadow darkens the canvas under the label";
    EXPECT_LE(colour_distance(image.pixel(v.px(25, 0) - QPoint(0, 3)), canvas), 1) << "no shadow above";
}

// The shadow is blended once and copied while nothing it depends on changes: after each change of
// zoom, scroll position or label size the canvas equals one painted by a scene that never drew.
TEST(CanvasPaint, KeptShadowFollowsZoomScrollAndSize)
{
    PaintedView v(label(50, 30, 0), 8, QPointF(25, 15));
    // This first paint gives the scene a shadow to keep, so that the first step below can already
    // meet a reused one.
    v.grab();
    const auto expect_as_fresh = [&](double ppm, QPointF centre, const char* after) {
        SCOPED_TRACE(after);
        v.view.set_zoom(ppm);
        v.view.centerOn(centre);
        const QImage kept = v.grab();
        // The fresh view takes its size from the template as it stands at this moment, so the
        // changed height further down reaches the reference picture too.
        PaintedView fresh(label(v.scene.tpl->width, v.scene.tpl->height, 0), ppm, centre);
        // Pictures can be compared exactly only if both views share zoom and scroll position to
        // the pixel. A failed ASSERT leaves just this lambda, so the later steps still run.
        ASSERT_EQ(fresh.view.transform(), v.view.transform());
        ASSERT_EQ(fresh.px(0, 0), v.px(0, 0));
        EXPECT_TRUE(kept == fresh.grab());
        const QRgb below = kept.pixel(v.px(25, v.scene.tpl->height) + QPoint(0, 2));
        EXPECT_LT(qRed(below), qRed(QColor(theme::CANVAS).rgb())) << "the shadow shows under the label";
    };
    expect_as_fresh(8, QPointF(25, 15), "the same view again");
    expect_as_fresh(11.3, QPointF(25, 15), "a zoom in");
    expect_as_fresh(11.3, QPointF(21.7, 12.2), "a scroll");
    // The height is changed in place behind the scene's back, so update_scene_rect has to be
    // called before the next picture.
    v.scene.tpl->height = 36.5;
    v.scene.update_scene_rect();
    expect_as_fresh(11.3, QPointF(21.7, 12.2), "a taller label");
    expect_as_fresh(6.1, QPointF(25, 18), "a zoom out");
}

// Whether a vertical grid line is drawn near x_mm in the middle of the label.
bool line_near(PaintedView& v, const QImage& image, double x_mm)
{
    // The row at 12.5 mm lies between horizontal grid lines for steps of 1, 5 and 10 mm, so what
    // differs from white there belongs to a vertical line.
    const QPoint p = v.px(x_mm, 12.5);
    for (int dx = -1; dx <= 1; ++dx)
        if (colour_distance(image.pixel(p + QPoint(dx, 0)), qRgb(255, 255, 255)) > 3) return true;
    return false;
}

TEST(CanvasPaint, GridStepFollowsTheZoom)
{
    struct Case {
        double ppm;
        bool at_1mm, at_5mm, at_10mm;
    };
    // The pairs 7 / 6.99 and 2.5 / 2.49 pin both limits as inclusive: exactly 7 px per mm still
    // gets the 1 mm grid, and exactly 2.5 still gets the 5 mm one.
    const Case cases[] = {
        { 7, true, true, true }, // 0: 1 mm
        { 6.99, false, true, true }, // 1: 5 mm
        { 2.5, false, true, true }, // 2
        { 2.49, false, false, true }, // 3: 10 mm
    };
    for (const Case& c : cases) {
        PaintedView v(label(50, 30, 0), c.ppm, QPointF(25, 15));
        const QImage image = v.grab();
        EXPECT_EQ(line_near(v, image, 1), c.at_1mm) << c.ppm;
        EXPECT_EQ(line_near(v, image, 5), c.at_5mm) << c.ppm;
        EXPECT_EQ(line_near(v, image, 10), c.at_10mm) << c.ppm;
        // No step puts a line at 2.5 mm. At 7 px per mm the nearest ones, at 2 and 3 mm, are 3.5
        // px away, beyond the one pixel line_near looks to each side.
        EXPECT_FALSE(line_near(v, image, 2.5)) << c.ppm;
    }
}

TEST(CanvasPaint, SafeMarginFrameOnlyWithAMargin)
{
    for (double margin : { 0.0, 2.0 }) {
        PaintedView v(label(50, 30, margin), 8, QPointF(25, 15));
        v.scene.show_grid = false;
        v.scene.update();
        const QImage image = v.grab();
        int pink_pixels = 0;
        const QRect area(v.px(0, 0), v.px(50, 30));
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (pinkish(image.pixel(x, y))) ++pink_pixels;
        if (margin > 0) {
            // A frame 2 mm inside the label measures 46 x 26 mm, about 1152 px around at this
            // zoom, so 100 leaves ample room for pale or missing pixels.
            EXPECT_GT(pink_pixels, 100);
        } else {
            EXPECT_EQ(pink_pixels, 0);
        }
    }
}

// Element adornments on an element placed on the grey canvas beside the label, where nothing of
// the background is white.
struct AdornmentCase {
    const char* what;
    // These flags are the setup and handles is the expected result. The selection frame has no
    // column of its own because it is expected exactly when selected is set, locked or not.
    bool selected, second_selected, locked;
    bool handles;
};

TEST(CanvasPaint, HandlesOnlyForTheSoleUnlockedSelection)
{
    const AdornmentCase cases[] = {
        { "sole selection", true, false, false, true },
        { "two selected", true, true, false, false },
        { "locked", true, false, true, false },
        { "not selected", false, false, false, false },
    };
    for (const AdornmentCase& c : cases) {
        // The element covers -30 to -20 mm across and 5 to 11 mm down, so its bottom-right corner,
        // sampled below, is at (-20, 11).
        auto el = element("a", -30, 5, 10, 6, "text");
        el->locked = c.locked;
        PaintedView v(label(50, 30, 0, { el, element("b", -30, 20, 5, 5, "text") }), 10, QPointF(-10, 15));
        if (c.selected) v.scene.item("a")->setSelected(true);
        if (c.second_selected) v.scene.item("b")->setSelected(true);
        const QImage image = v.grab();
        // Inside the handle square at the bottom-right corner (2 px in from the corner).
        const QRgb handle = image.pixel(v.px(-20, 11) + QPoint(-2, -2));
        EXPECT_EQ(colour_distance(handle, qRgb(255, 255, 255)) <= 2, c.handles) << c.what;
        // The selection frame on the right edge, between two handles.
        EXPECT_EQ(any_in_block(image, v.px(-20, 6.5), accent_blue), c.selected) << c.what;
    }
}

TEST(CanvasPaint, FieldMarkAndWarningMark)
{
    struct Case {
        const char* type;
        const char* source;
        bool warned;
        bool dot, triangle;
    };
    // In these rows the dot follows the source (field or mixed, except on a line) and the triangle
    // follows the warning alone, so row 1 shows both at once.
    const Case cases[] = {
        { "text", "field", false, true, false }, // 0
        { "text", "mixed", true, true, true }, // 1
        { "text", "static", false, false, false }, // 2
        { "line", "field", false, false, false }, // 3: never on a line
        { "rect", "static", true, false, true }, // 4
    };
    for (const Case& c : cases) {
        auto el = element("a", -30, 5, 10, 6, c.type);
        el->source = QString::fromLatin1(c.source);
        el->field = QStringLiteral("f");
        el->stroke = 0.0;
        PaintedView v(label(50, 30, 0, { el }), 20, QPointF(-25, 8));
        if (c.warned) v.scene.warn_ids = { QStringLiteral("a") };
        const QImage image = v.grab();
        // The dot's centre is 1.2 px inside the top-right corner; the triangle's legs are 10 px.
        const QPoint dot = v.px(-20, 5) + QPoint(-1, 1);
        // A point 3 px in and 3 px down is inside the triangle, because 3 + 3 = 6 is less than the
        // 10 px legs.
        const QPoint triangle = v.px(-30, 5) + QPoint(3, 3);
        EXPECT_EQ(near_colour(image, dot, QColor(theme::TEAL).rgb(), 40), c.dot) << c.type << " " << c.source;
        EXPECT_EQ(near_colour(image, triangle, QColor(theme::WARN).rgb(), 40), c.triangle)
            << c.type << " " << c.source;
    }
}

TEST(CanvasPaint, GuidesDrawnOverTheLabel)
{
    PaintedView v(label(50, 30, 0), 8, QPointF(25, 15));
    // At this zoom the grid has lines at both 25 and 15 mm, so it must be off for the last check,
    // which expects plain white where they cross.
    v.scene.show_grid = false;
    v.scene.guides = { { QStringLiteral("x"), 25.0 } };
    v.scene.update();
    const QImage image = v.grab();
    int guide_pixels = 0;
    // The scan covers (28 - 2) * 8 = 208 rows and stays 2 mm clear of the label's top and bottom
    // edges.
    for (int y = v.px(25, 2).y(); y < v.px(25, 28).y(); ++y)
        for (int dx = -1; dx <= 1; ++dx)
            if (pinkish(image.pixel(v.px(25, 0).x() + dx, y))) ++guide_pixels;
    EXPECT_GT(guide_pixels, 40); // dashed: about half of the 208 pixels
    v.scene.clear_guides();
    const QImage cleared = v.grab();
    EXPECT_LE(colour_distance(cleared.pixel(v.px(25, 15)), qRgb(255, 255, 255)), 2);
}

} // namespace
} // namespace orvanta
