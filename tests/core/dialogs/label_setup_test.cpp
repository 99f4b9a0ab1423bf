/*
 * Checks the texts that describe a label's size and roll: the row width line with its warning, the
 * default name and the gallery subtitle. Each is computed from the numbers alone, and whole
 * numbers are written without decimals.
 */
#include "core/dialogs/label_setup.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(LabelSetup, RowWidthLine)
{
    // Row width is columns * width + (columns - 1) * gap + 2 * side; case 7 gives 90 + 5 + 2.5 =
    // 97.5, and one column ignores the gap. The limit depends on the resolution, and half a
    // millimetre over it is tolerated: against 108, 108.5 passes and 108.6 warns.
    struct Case {
        double width;
        int columns;
        double gap;
        double side;
        int dpi;
        const char* text;
        bool warn;
    } cases[] = {
        /*0*/ { 50, 1, 3, 0, 203, "מדבקה אחת בשורה · רוחב שורה 50 מ\"מ (מקסימום במדפסת 108)", false },
        /*1*/ { 54, 2, 2, 0, 203, "⚠ 2 מדבקות בשורה · רוחב שורה 110 מ\"מ (מקסימום במדפסת 108)", true },
        /*2*/ { 52, 2, 3, 0, 203, "2 מדבקות בשורה · רוחב שורה 107 מ\"מ (מקסימום במדפסת 108)", false },
        /*3*/ { 52, 2, 3, 0, 300, "⚠ 2 מדבקות בשורה · רוחב שורה 107 מ\"מ (מקסימום במדפסת 105.6)", true },
        /*4*/ { 50, 2, 8.5, 0, 203, "2 מדבקות בשורה · רוחב שורה 108.5 מ\"מ (מקסימום במדפסת 108)", false },
        /*5*/ { 50, 2, 8.6, 0, 203, "⚠ 2 מדבקות בשורה · רוחב שורה 108.6 מ\"מ (מקסימום במדפסת 108)", true },
        /*6*/ { 50, 2, 2, 0, 300, "2 מדבקות בשורה · רוחב שורה 102 מ\"מ (מקסימום במדפסת 105.6)", false },
        /*7*/ { 30, 3, 2.5, 1.25, 203, "3 מדבקות בשורה · רוחב שורה 97.5 מ\"מ (מקסימום במדפסת 108)", false },
    };
    for (const auto& c : cases) {
        Template t;
        t.width = c.width;
        t.columns = c.columns;
        t.col_gap = c.gap;
        t.side_margin = c.side;
        t.dpi = c.dpi;
        const RowWidthLine line = row_width_line(t);
        EXPECT_EQ(line.text, QString::fromUtf8(c.text));
        EXPECT_EQ(line.warn, c.warn) << c.text;
    }
}

TEST(LabelSetup, NamesAndSubtitle)
{
    EXPECT_EQ(default_template_name(50, 30), QStringLiteral("מדבקה 50×30"));
    EXPECT_EQ(default_template_name(62.5, 29.75), QStringLiteral("מדבקה 62.5×29.75"));
    Template t;
    EXPECT_EQ(
        gallery_subtitle(t), QStringLiteral("הפורמטים מותאמים למדבקה 50×30 מ\"מ. בחר אחד והמשך לעריכה."));
    // The height stays at the default 30. The part about labels per row appears here because there
    // is more than one column.
    t.width = 40;
    t.columns = 3;
    EXPECT_EQ(gallery_subtitle(t),
        QStringLiteral("הפורמטים מותאמים למדבקה 40×30 מ\"מ · 3 בשורה. בחר אחד והמשך לעריכה."));
}
