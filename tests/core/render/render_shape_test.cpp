// Lines and rectangles: whole-dot stroke widths, band placement, frames, fills and antialiasing.
#include "core/render/render_shape.h"

#include "tests/core/render/render_fixture.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::label;

QImage render_one(Element el, int dpi = 203, double width_mm = 50, double height_mm = 30)
{
    Context ctx;
    return render_template(*label(width_mm, height_mm, dpi, { std::move(el) }), nullptr, ctx);
}

TEST(RenderShape, StrokeWidthInWholeDots)
{
    struct Case {
        double stroke_mm, k;
        int expected;
    };
    const Case cases[] = {
        /* 0 */ { 0.4, 203 / 25.4, 3 }, // 3.197
        /* 1 */ { 0.4, 300 / 25.4, 5 }, // 4.724
        /* 2 */ { 0.0, 203 / 25.4, 1 },
        /* 3 */ { 0.18, 203 / 25.4, 1 }, // 1.44
        /* 4 */ { 0.19, 203 / 25.4, 2 }, // 1.52
        /* 5 */ { 2.5, 1.0, 2 }, // ties go to the even neighbour
        /* 6 */ { 3.5, 1.0, 4 },
        /* 7 */ { 1.5, 1.0, 2 },
        /* 8 */ { -4, 1.0, 1 },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(stroke_dots(cases[i].stroke_mm, cases[i].k), cases[i].expected) << i;
}

TEST(RenderShape, LineIsABandOnTheMiddleLineOfItsBox)
{
    // k = 10 dots a millimetre (254 dpi) keeps the expected edges easy to read.
    struct Case {
        double x, y, w, h, stroke;
        int rotation;
        QRect band;
    };
    const Case cases[] = {
        /* 0: centre y 101, minus 1.5 -> 99.5, truncated to 99; three dots high */
        { 5, 10, 30, 0.2, 0.3, 0, QRect(50, 99, 300, 3) },
        /* 1: taller than wide: vertical band */
        { 5, 2, 1, 20, 0.4, 0, QRect(53, 20, 4, 200) },
        /* 2: a square box gives a horizontal band */
        { 5, 5, 10, 10, 0.4, 0, QRect(50, 98, 100, 4) },
        /* 3: turned by 90 the band still runs along the longer side; about the origin the odd
              stroke spans -1 to 2 */
        { 5, 10, 30, 2, 0.3, 90, QRect(50, 109, 300, 3) },
        /* 4: the other way round the truncated edge lands one dot higher */
        { 5, 10, 30, 2, 0.3, 270, QRect(50, 108, 300, 3) },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QImage raster = render_one(Element { .type = "line",
                                             .x = c.x,
                                             .y = c.y,
                                             .w = c.w,
                                             .h = c.h,
                                             .rotation = c.rotation,
                                             .stroke = c.stroke },
            254);
        EXPECT_EQ(test::ink_box(raster), c.band) << i;
        EXPECT_EQ(test::count_dots(raster, 0), c.band.width() * c.band.height()) << i;
        EXPECT_EQ(test::count_grey(raster), 0) << i;
    }
}

TEST(RenderShape, LineThreeDotsAt203Dpi)
{
    // 30 x 0.2 mm at (5, 10) with the default stroke of 0.4 mm: 3 dots, top at trunc(80.72 - 1.5).
    const QImage raster = render_one(Element { .type = "line", .x = 5, .y = 10, .w = 30, .h = 0.2 });
    const QRect ink = test::ink_box(raster);
    EXPECT_EQ(ink.top(), 79);
    EXPECT_EQ(ink.height(), 3);
    EXPECT_NEAR(ink.width(), 30 * 203 / 25.4, 1.0);
}

TEST(RenderShape, RectanglesFramesAndFills)
{
    struct Case {
        Element el;
        int black; // dots at 0
        bool grey; // antialiased edges
    };
    const Case cases[] = {
        /* 0: solid box covering the element box */
        { Element { .type = "rect", .x = 5, .y = 5, .w = 10, .h = 6, .filled = true }, 100 * 60, false },
        /* 1: a frame 4 dots thick inside the box */
        { Element { .type = "rect", .x = 5, .y = 5, .w = 10, .h = 6 }, 100 * 60 - 92 * 52, false },
        /* 2: any other type word draws like a rectangle */
        { Element { .type = "ellipse", .x = 5, .y = 5, .w = 10, .h = 6 }, 100 * 60 - 92 * 52, false },
        /* 3: rounded corners are antialiased */
        { Element { .type = "rect", .x = 5, .y = 5, .w = 10, .h = 6, .radius = 1.0 }, -1, true },
        /* 4: a line with a radius is not rounded but antialiased: its fractional ends turn grey */
        { Element { .type = "line", .x = 5.05, .y = 5, .w = 10, .h = 0.4, .radius = 1.0 }, -1, true },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QImage raster = render_one(cases[i].el, 254);
        if (cases[i].black >= 0) {
            EXPECT_EQ(test::count_dots(raster, 0), cases[i].black) << i;
        }
        EXPECT_EQ(test::count_grey(raster) > 0, cases[i].grey) << i;
    }
}

TEST(RenderShape, FrameMatchesItsBoxAt203Dpi)
{
    // 0.4 mm at 203 dpi is 3 dots; the outer stroke edge lies on the box.
    const QImage raster = render_one(Element { .type = "rect", .x = 10, .y = 10, .w = 20, .h = 10 });
    const QRect ink = test::ink_box(raster);
    EXPECT_NEAR(ink.left(), 10 * 203 / 25.4, 1.0);
    EXPECT_NEAR(ink.right() + 1, 30 * 203 / 25.4, 1.0);
    // Middle row: two runs of 3 black dots.
    const int middle = (ink.top() + ink.bottom()) / 2;
    int black = 0;
    for (int x = 0; x < raster.width(); ++x)
        black += test::dot(raster, x, middle) == 0;
    EXPECT_EQ(black, 6);
}

} // namespace
} // namespace orvanta
