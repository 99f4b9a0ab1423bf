// The label renderer: raster, edge warnings, empty-value rules, warning order, rotation and the
// token view. Barcodes on these labels are read back with ZXing where a value is at stake.
#include "core/render/render.h"

#include "tests/core/barcode/barcode_raster.h"
#include "tests/core/render/render_fixture.h"

#include <QPainter>
#include <climits>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::collecting;
using test::label;
using test::messages;

const QString OUTSIDE = QStringLiteral("האלמנט חורג מגבולות המדבקה");

QString near_edge(const char* margin)
{
    return QStringLiteral("האלמנט קרוב לקצה המדבקה (פחות מ-") + QLatin1String(margin)
        + QStringLiteral(" מ\"מ)");
}

TEST(RenderRaster, SizeAndResolutionFollowTheDpi)
{
    struct Case {
        double width_mm, height_mm;
        int dpi;
        int width_dots, height_dots, dots_per_metre;
    };
    const Case cases[] = {
        /* 0 */ { 50, 30, 203, 400, 240, 7992 },
        /* 1 */ { 50, 30, 300, 591, 354, 11811 },
        /* 2 */ { 50, 30, 600, 1181, 709, 23622 },
        /* 3 */ { 100, 150, 300, 1181, 1772, 11811 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Context ctx;
        const QImage raster = render_template(*label(c.width_mm, c.height_mm, c.dpi), nullptr, ctx);
        EXPECT_EQ(raster.format(), QImage::Format_Grayscale8) << i;
        EXPECT_EQ(raster.size(), QSize(c.width_dots, c.height_dots)) << i;
        EXPECT_EQ(raster.dotsPerMeterX(), c.dots_per_metre) << i;
        EXPECT_EQ(raster.dotsPerMeterY(), c.dots_per_metre) << i;
        EXPECT_TRUE(test::all_white(raster)) << i;
    }
}

TEST(RenderRaster, SidesRoundHalvesToEven)
{
    // 2.5 and 3.5 dots: k = 1 exactly at 25.4 dpi.
    EXPECT_EQ(raster_size(2.5, 3.5, 1.0), QSize(2, 4));
    EXPECT_EQ(raster_size(-3, 0.4, 1.0), QSize(0, 0));
}

TEST(RenderRaster, NonsenseSizesGiveAnEmptyRasterAndStillReport)
{
    struct Case {
        double width_mm, height_mm;
        int dpi;
    };
    const Case cases[] = {
        /* 0 */ { 50, 30, 0 },
        /* 1 */ { 50, 30, -203 },
        /* 2 */ { 0, 30, 203 },
        /* 3 */ { -50, -30, 203 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto tpl = label(c.width_mm, c.height_mm, c.dpi,
            { Element { .type = "text", .x = 60, .text = "x" },
                Element { .type = "barcode", .text = "123" } });
        Context ctx = collecting();
        const QImage raster = render_template(*tpl, nullptr, ctx, true);
        EXPECT_TRUE(raster.isNull()) << i;
        EXPECT_TRUE(ctx.printing) << i;
        EXPECT_TRUE(messages(ctx).contains(OUTSIDE)) << i;
    }
}

TEST(RenderEdges, OutsideAndNearEdgeThresholds)
{
    struct Case {
        double x, y, w, h, margin;
        QString expected; // empty: no warning
    };
    const Case cases[] = {
        /* 0 */ { -0.05, 5, 10, 5, 0, {} },
        /* 1 */ { -0.06, 5, 10, 5, 0, OUTSIDE },
        /* 2 */ { -0.06, 5, 10, 5, 2.5, OUTSIDE }, // never both warnings
        /* 3 */ { 5, -0.06, 10, 5, 2.5, OUTSIDE },
        /* 4 */ { 45, 5, 5.06, 5, 2.5, OUTSIDE }, // right edge at 50.06
        /* 5 */ { 5, 25, 5, 5.06, 2.5, OUTSIDE }, // bottom edge at 30.06
        /* 6 */ { 2.45, 5, 10, 5, 2.5, {} },
        /* 7 */ { 2.4, 5, 10, 5, 2.5, near_edge("2.5") },
        /* 8 */ { 37.55, 5, 10, 5, 2.5, {} }, // right edge at 47.55
        /* 9 */ { 37.56, 5, 10, 5, 2.5, near_edge("2.5") }, // right edge at 47.56
        /* 10 */ { 5, 2.4, 10, 5, 2.5, near_edge("2.5") },
        /* 11 */ { 5, 5, 10, 22.6, 2.5, near_edge("2.5") }, // bottom edge at 27.6
        /* 12 */ { 2, 5, 10, 5, 3.0, near_edge("3") },
        /* 13 */ { 0, 0, 50, 30, 0, {} }, // a margin of 0 never gives the near-edge text
        /* 14 */ { 0.00001, 5, 10, 5, 0.1, near_edge("0.1") },
        /* 15 */ { 5, 5, 10, 5, 0.00001, {} },
        /* 16 */ { 5, 5, 10, 5, 1234567, near_edge("1.23457e+06") },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto tpl = label(50, 30, 203, { Element { .type = "rect", .x = c.x, .y = c.y, .w = c.w, .h = c.h } });
        tpl->safe_margin = c.margin;
        Context ctx = collecting();
        render_template(*tpl, nullptr, ctx);
        const QStringList expected = c.expected.isEmpty() ? QStringList() : QStringList { c.expected };
        EXPECT_EQ(messages(ctx), expected) << i;
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(ctx.warnings->front().element_id, tpl->elements[0]->id) << i;
        }
    }
}

TEST(RenderEdges, TurnedElementIsCheckedWithItsStoredBox)
{
    // 40 x 4 mm turned by 90 degrees: the stored box fits, the turned content covers it exactly.
    auto tpl = label(
        50, 30, 203, { Element { .type = "line", .x = 5, .y = 13, .w = 40, .h = 4, .rotation = 90 } });
    Context ctx = collecting();
    const QImage raster = render_template(*tpl, nullptr, ctx);
    EXPECT_TRUE(messages(ctx).isEmpty());
    const QRect ink = test::ink_box(raster);
    EXPECT_GT(ink.width(), 300); // still runs across the label
    EXPECT_LT(ink.height(), 6);
}

TEST(RenderValues, EmptyRulesAndWarningOrder)
{
    Record record;
    record.set("code", "");
    record.set("name", "שמן");
    struct Case {
        Element el;
        QStringList expected;
        bool drawn;
    };
    const QString static_empty = QStringLiteral("ברקוד קבוע ללא ערך - הקלד ערך בפאנל המאפיינים");
    const QString empty_value = QStringLiteral("ערך הברקוד ריק");
    const auto missing = [](const char* name) {
        return QStringLiteral("השדה \"") + QString::fromUtf8(name) + QStringLiteral("\" לא קיים בנתונים");
    };
    // A mixed text on a black box (its box shows whether it was drawn), hidden when empty.
    const auto hidden_when_empty = [](const char* text) {
        return Element { .type = "text",
            .x = 5,
            .y = 5,
            .w = 30,
            .h = 15,
            .source = "mixed",
            .text = text,
            .hide_empty = true,
            .invert = true };
    };
    const Case cases[] = {
        /* 0 */ { Element { .type = "barcode", .x = 5, .y = 5, .w = 30, .h = 15, .text = "  " },
            { static_empty }, false },
        /* 1 */
        { Element { .type = "barcode", .x = 5, .y = 5, .w = 30, .h = 15, .source = "field", .field = "code" },
            { empty_value }, false },
        /* 2 */
        { Element {
              .type = "barcode", .x = 5, .y = 5, .w = 30, .h = 15, .source = "mixed", .text = "{{code}}" },
            { empty_value }, false },
        /* 3 */
        { Element { .type = "barcode", .x = 5, .y = 5, .w = 30, .h = 15, .text = "", .hide_empty = true }, {},
            false },
        /* 4 */
        { Element { .type = "barcode", .x = 5, .y = 5, .w = 30, .h = 15, .source = "field", .field = "nope" },
            { missing("nope"), empty_value }, false },
        /* 5: edge first, then the empty barcode */
        { Element { .type = "barcode", .x = -1, .y = 5, .w = 30, .h = 15, .text = "" },
            { OUTSIDE, static_empty }, false },
        /* 6: a blank text is still drawn (its black box shows it) */
        { Element { .type = "text", .x = 5, .y = 5, .w = 30, .h = 15, .text = " ", .invert = true }, {},
            true },
        /* 7 */
        { Element { .type = "text",
              .x = 5,
              .y = 5,
              .w = 30,
              .h = 15,
              .text = " ",
              .hide_empty = true,
              .invert = true },
            {}, false },
        /* 8: missing names in order, repeats kept, then the text painter */
        { Element { .type = "text",
              .x = 5,
              .y = 5,
              .w = 30,
              .h = 15,
              .source = "mixed",
              .text = "{{a}}{{name}}{{b}}{{a}}",
              .invert = true },
            { missing("a"), missing("b"), missing("a") }, true },
        /* 9: an embedded picture is never hidden: the dashed box shows on screen */
        { Element { .type = "image", .x = 5, .y = 5, .w = 30, .h = 15, .source = "static", .text = "" }, {},
            true },
        /* 10: a field-bound picture with an empty value is not drawn at all */
        { Element { .type = "image", .x = 5, .y = 5, .w = 30, .h = 15, .source = "field", .field = "code" },
            {}, false },
        /* 11: a field-bound picture whose field is missing warns but is not drawn */
        { Element { .type = "image", .x = 5, .y = 5, .w = 30, .h = 15, .source = "field", .field = "nope" },
            { missing("nope") }, false },
        /* 12: hidden only when every token is blank: a value before a blank one keeps the text */
        { hidden_when_empty("{{name}} {{code}}"), {}, true },
        /* 13 */ { hidden_when_empty("{{code}} {{name}}"), {}, true },
        /* 14: every token blank hides it, whatever text stands between them */
        { hidden_when_empty("{{code}} / {{code}}"), {}, false },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto tpl = label(50, 30, 203, { c.el });
        tpl->safe_margin = 0;
        Context ctx = collecting(record);
        const QImage raster = render_template(*tpl, nullptr, ctx);
        EXPECT_EQ(messages(ctx), c.expected) << i;
        EXPECT_EQ(!test::all_white(raster), c.drawn) << i;
    }
}

TEST(RenderValues, WarningsNotCollectedLeaveTheRasterUnchanged)
{
    auto tpl = label(50, 30, 203,
        { Element { .type = "barcode", .x = -2, .y = 3, .w = 30, .h = 15, .text = "ABC" },
            Element { .type = "text",
                .x = 2,
                .y = 20,
                .w = 5,
                .h = 2,
                .text = "a text far too long for its box" } });
    Context quiet;
    Context loud = collecting();
    const QImage a = render_template(*tpl, nullptr, quiet);
    const QImage b = render_template(*tpl, nullptr, loud);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(quiet.warnings.has_value());
    EXPECT_EQ(messages(loud).size(), 3);
}

TEST(RenderValues, FieldBarcodeGetsTheRawCellValue)
{
    // Written as text under the "dec2" format the code would gain ".00" and stop being an EAN.
    Record record;
    record.set("code", 7290000000015.0);
    auto tpl = label(50, 30, 203,
        { Element { .type = "barcode",
            .x = 3,
            .y = 3,
            .w = 44,
            .h = 24,
            .source = "field",
            .field = "code",
            .number_format = "dec2" } });
    Context ctx = collecting(record);
    const QImage raster = render_template(*tpl, nullptr, ctx, true);
    EXPECT_TRUE(messages(ctx).isEmpty()) << messages(ctx).join('|').toStdString();
    const auto found = test::decode_all(raster);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].format, ZXing::BarcodeFormat::EAN13);
    EXPECT_EQ(found[0].text, "7290000000015");
}

TEST(RenderValues, TokenViewDrawsTheSampleBarcodeAndReportsNothing)
{
    struct Case {
        Element el;
    };
    const Case cases[] = {
        /* 0 */ { Element {
            .type = "barcode", .x = 3, .y = 3, .w = 44, .h = 24, .source = "field", .field = "x" } },
        /* 1 */
        { Element {
            .type = "barcode", .x = 3, .y = 3, .w = 44, .h = 24, .source = "mixed", .text = "עברית" } },
        /* 2: too narrow for the sample: its warning stays with the sample's own context */
        { Element { .type = "barcode", .x = 3, .y = 3, .w = 5, .h = 24, .source = "field", .field = "x" } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto tpl = label(50, 30, 203, { cases[i].el });
        Context ctx = collecting();
        ctx.show_tokens = true;
        const QImage raster = render_template(*tpl, nullptr, ctx, true);
        EXPECT_TRUE(messages(ctx).isEmpty()) << i;
        if (i < 2) {
            const auto found = test::decode_all(raster);
            ASSERT_EQ(found.size(), 1u) << i;
            EXPECT_EQ(found[0].text, "7290000000015") << i;
        } else {
            // The sample context does not print, so the placeholder shows even in a printed raster.
            EXPECT_FALSE(test::all_white(raster));
        }
    }
}

TEST(RenderRotation, AnglesAreTakenModulo360)
{
    const auto render_turned = [](int rotation) {
        auto tpl = label(50, 30, 203,
            { Element {
                  .type = "text", .x = 10, .y = 5, .w = 30, .h = 20, .rotation = rotation, .text = "Ab12" },
                Element { .type = "line", .x = 5, .y = 5, .w = 30, .h = 2, .rotation = rotation } });
        Context ctx;
        return render_template(*tpl, nullptr, ctx);
    };
    struct Case {
        int rotation, same_as;
    };
    const Case cases[] = {
        /* 0 */ { -90, 270 },
        /* 1 */ { 630, 270 },
        /* 2 */ { 450, 90 },
        /* 3 */ { -360, 0 },
        /* 4 */ { 720 + 180, 180 },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(render_turned(cases[i].rotation), render_turned(cases[i].same_as)) << i;
    EXPECT_NE(render_turned(90), render_turned(0));
    EXPECT_NE(render_turned(45), render_turned(0));
    // Any integer draws something, without a fault.
    for (int rotation : { INT_MIN, INT_MAX, 1, 359, -1 })
        EXPECT_FALSE(test::all_white(render_turned(rotation)));
}

TEST(RenderRotation, QuarterTurnsCoverTheStoredBox)
{
    // A filled rectangle covers exactly its element box whatever the quarter turn.
    for (int rotation : { 0, 90, 180, 270 }) {
        auto tpl = label(50, 30, 254,
            { Element {
                .type = "rect", .x = 10, .y = 5, .w = 20, .h = 8, .rotation = rotation, .filled = true } });
        Context ctx;
        const QImage raster = render_template(*tpl, nullptr, ctx);
        EXPECT_EQ(test::ink_box(raster), QRect(100, 50, 200, 80)) << rotation;
    }
}

TEST(RenderElements, DrawElementOnACanvasPainter)
{
    // The canvas scales its painter by 1/k and hands a box at the origin; nothing is checked
    // against the label edge there.
    const double k = dots_per_mm(203);
    Element el { .type = "rect", .x = -10, .y = -10, .w = 10, .h = 5, .filled = true };
    QImage target = test::blank(100, 50);
    QPainter p(&target);
    p.scale(10 / k, 10 / k); // 10 pixels a millimetre
    Context ctx = collecting();
    draw_element(p, el, QRectF(0, 0, el.w * k, el.h * k), k, ctx, nullptr);
    p.end();
    EXPECT_TRUE(messages(ctx).isEmpty());
    EXPECT_EQ(test::ink_box(target), QRect(0, 0, 100, 50));
}

TEST(RenderElements, ElementRectIsUnroundedDots)
{
    Element el { .type = "rect", .x = 1.5, .y = 2, .w = 10, .h = 0.1 };
    const double k = dots_per_mm(203);
    EXPECT_EQ(element_rect(el, k), QRectF(1.5 * k, 2 * k, 10 * k, 0.1 * k));
    EXPECT_DOUBLE_EQ(k, 203 / 25.4);
}

TEST(RenderElements, HasHebrew)
{
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        /* 0 */ { "abc ש def", true },
        /* 1 */ { "", false },
        /* 2 */ { "0123456789", false },
        /* 3 */ { "\u0590", true }, // first of the block
        /* 4 */ { "\u05FF", true }, // last of the block
        /* 5 */ { "\u0600\u058F", false }, // Arabic and Armenian neighbours
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(has_hebrew(QString::fromUtf8(cases[i].text)), cases[i].expected) << i;
}

TEST(RenderElements, WarnWithoutContextOrElement)
{
    warn(nullptr, nullptr, "nothing happens");
    Context ctx = collecting();
    warn(&ctx, nullptr, "label");
    ASSERT_EQ(ctx.warnings->size(), 1u);
    EXPECT_FALSE(ctx.warnings->front().element_id.has_value());
}

} // namespace
} // namespace orvanta
