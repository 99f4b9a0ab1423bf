/*
 * Checks what a template's list row shows: its text and the outline of its label. The text is
 * tested as a round trip, built from a template and then cut back to the bare name, and the
 * outline for scale, centring and sizes that give nothing.
 */
#include "core/panels/template_rows.h"

#include "core/model/model.h"

#include <gtest/gtest.h>
#include <limits>

using namespace orvanta;

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(TemplateRowText, NameSizeAndMillimetres)
{
    struct Case {
        double width;
        double height;
        int columns;
        const char* text;
    } cases[] = {
        /* 0 */ { 50, 30, 1, "מדבקה\n50×30 מ\"מ" },
        /* 1 */ { 50, 30, 2, "מדבקה\n50×30 · 2 לרוחב מ\"מ" },
        /* 2 */ { 62.5, 101.6, 1, "מדבקה\n62.5×101.6 מ\"מ" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Template t;
        t.name = u8("מדבקה");
        t.width = cases[i].width;
        t.height = cases[i].height;
        t.columns = cases[i].columns;
        const QString text = template_row_text(t);
        EXPECT_EQ(text, u8(cases[i].text)) << "case " << i;
        EXPECT_EQ(row_text_name(text), u8("מדבקה")) << "case " << i;
    }
    // Text without a line break comes back whole.
    EXPECT_EQ(row_text_name(u8("שם בלי שורה")), u8("שם בלי שורה"));
}

// The box starts at (2, 2) and the smaller ratio sets the scale: 100 × 50 gives min(30 / 100, 20 /
// 50) = 0.3, so 30 × 15, and y = 2 + (20 − 15) / 2 = 4.5.
TEST(PlaceholderLabelRect, FitsTheLabelInto30By20Centred)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double width;
        double height;
        QRectF rect;
    } cases[] = {
        /* 0 scale 0.5 */ { 60, 40, QRectF(2, 2, 30, 20) },
        /* 1 wide, scale 0.3 */ { 100, 50, QRectF(2, 4.5, 30, 15) },
        /* 2 tall, scale 0.2 */ { 50, 100, QRectF(12, 2, 10, 20) },
        /* 3 small labels grow to fill */ { 6, 4, QRectF(2, 2, 30, 20) },
        /* 4 no size: nothing */ { 0, 30, QRectF() },
        /* 5 */ { 50, -1, QRectF() },
        /* 6 */ { nan, 30, QRectF() },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QRectF rect = placeholder_label_rect(cases[i].width, cases[i].height);
        // EXPECT_NEAR fails on NaN, so a NaN width leaking into the rectangle would show here.
        EXPECT_NEAR(rect.x(), cases[i].rect.x(), 1e-9) << "case " << i;
        EXPECT_NEAR(rect.y(), cases[i].rect.y(), 1e-9) << "case " << i;
        EXPECT_NEAR(rect.width(), cases[i].rect.width(), 1e-9) << "case " << i;
        EXPECT_NEAR(rect.height(), cases[i].rect.height(), 1e-9) << "case " << i;
    }
}

} // namespace
