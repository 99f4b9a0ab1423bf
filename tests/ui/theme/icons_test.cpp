#include "ui/theme/icons.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The device image an icon holds (twice its logical size).
QImage icon_image(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size), 2.0).toImage();
}

bool fully_transparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0) return false;
    return true;
}

// The device pixel under a point of the 24-unit box in a pixmap of `size` logical pixels.
QColor at_box_point(const QImage& image, int size, double box_x, double box_y)
{
    const double device_per_unit = size * 2 / 24.0;
    return image.pixelColor(int(box_x * device_per_unit), int(box_y * device_per_unit));
}

TEST(IconCache, SameArgumentsShareOneEntryAndColourTextsAreKeysAsGiven)
{
    struct Case {
        QIcon a, b;
        bool same_entry;
    } cases[] = {
        /* 0 */ { theme::icon("new"), theme::icon("new", theme::INK, 24), true },
        /* 1 */ { theme::icon("new"), theme::icon("new", "#1f2937", 24), false },
        /* 2 */ { theme::icon("new"), theme::icon("new", theme::INK, 16), false },
        /* 3 */ { theme::icon("logo", "#000000"), theme::icon("logo", "#FF0000"), false },
        /* 4 */ { theme::icon("nothing-here"), theme::icon("nothing-here"), true },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].a.cacheKey() == cases[i].b.cacheKey(), cases[i].same_entry) << "case " << i;
}

TEST(IconCache, ColourTextsDifferingInCaseLookAlike)
{
    EXPECT_EQ(icon_image(theme::icon("save", "#1F2937"), 24), icon_image(theme::icon("save", "#1f2937"), 24));
    // The mark ignores the colour argument.
    EXPECT_EQ(icon_image(theme::icon("logo", "#000000", 48), 48),
        icon_image(theme::icon("logo", "#FF0000", 48), 48));
}

TEST(IconSet, UnknownNamesAreFullyTransparentAtTheAskedSize)
{
    for (const char* name : { "nothing-here", "", "New", "UNDO", "logo " }) {
        const QImage image = icon_image(theme::icon(name, theme::INK, 24), 24);
        EXPECT_EQ(image.size(), QSize(48, 48)) << name;
        EXPECT_TRUE(fully_transparent(image)) << name;
    }
}

TEST(IconSet, EveryNamedIconDrawsSomething)
{
    for (const char* name : theme::ICON_NAMES)
        for (int size : { 16, 24, 48 })
            EXPECT_FALSE(fully_transparent(icon_image(theme::icon(name, theme::INK, size), size)))
                << name << " at " << size;
}

TEST(IconSet, RedoIsTheMirrorImageOfUndo)
{
    for (int size : { 16, 24, 48 }) {
        const QImage undo = icon_image(theme::icon("undo", theme::INK, size), size);
        const QImage redo = icon_image(theme::icon("redo", theme::INK, size), size);
        const QImage mirrored = undo.mirrored(true, false);
        int off = 0;
        for (int y = 0; y < redo.height(); ++y)
            for (int x = 0; x < redo.width(); ++x)
                if (std::abs(redo.pixelColor(x, y).alpha() - mirrored.pixelColor(x, y).alpha()) > 8) ++off;
        EXPECT_EQ(off, 0) << "size " << size;
        EXPECT_NE(undo, redo);
    }
}

TEST(IconSet, ShapesStandWhereTheyAreDrawn)
{
    const QColor red("#FF0000");
    struct Case {
        const char* name;
        double x, y; // in the 24-unit box
        QColor expected; // alpha 0 for transparent
    } cases[] = {
        /* 0 */ { "front", 15, 15, red }, // the filled lower right square
        /* 1 */ { "front", 6, 6, QColor(0, 0, 0, 0) }, // the outlined upper left square is hollow
        /* 2 */ { "back", 6, 6, red },
        /* 3 */ { "back", 15, 15, QColor("white") }, // white over the filled square, whatever lies behind
        /* 4 */ { "barcode", 23.75, 12, red }, // the ninth bar shows its first half unit
        /* 5 */ { "barcode", 6.0, 12, QColor(0, 0, 0, 0) }, // the gap after the first bar
        /* 6 */ { "thermal", 13.5, 9.5, red }, // a dot of the checkerboard
        /* 7 */ { "thermal", 10.5, 9.5, QColor(0, 0, 0, 0) }, // i + j odd: no dot
        /* 8 */ { "line", 4, 12, red }, // the filled end dot
        /* 9 */ { "save", 12, 11, QColor(0, 0, 0, 0) },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QImage image = icon_image(theme::icon(cases[i].name, "#FF0000", 48), 48);
        const QColor got = at_box_point(image, 48, cases[i].x, cases[i].y);
        if (cases[i].expected.alpha() == 0)
            EXPECT_EQ(got.alpha(), 0) << "case " << i;
        else
            EXPECT_EQ(got, cases[i].expected) << "case " << i;
    }
}

TEST(ProductMark, DetailFollowsTheSeenSize)
{
    const QColor accent(theme::ACCENT), white("white");
    // (12.3, 11) lies in the first of the three bars; (14.6, 6) in the detailed mark's top rounded bar;
    // (15.5, 15.5) between bars of the detailed barcode; (4, 20) on the flap; (1, 1) outside the body.
    struct Case {
        int px;
        double x, y;
        QColor expected;
    } cases[] = {
        /* 0 */ { 19, 12.3, 11, accent },
        /* 1 */ { 19, 14.6, 6, accent },
        /* 2 */ { 20, 12.3, 11, white },
        /* 3 */ { 20, 14.6, 6, accent },
        /* 4 */ { 39, 12.3, 11, white },
        /* 5 */ { 39, 14.6, 6, accent },
        /* 6 */ { 40, 12.3, 11, accent },
        /* 7 */ { 40, 14.6, 6, white },
        /* 8 */ { 40, 15.4, 15.5, white }, // fifth barcode bar, 15.2 to 16.0
        /* 9 */ { 64, 16.2, 15.5, accent }, // gap after the fifth bar
        /* 10 */ { 64, 6, 17.5, QColor(theme::LAVENDER) },
        /* 11 */ { 64, 1, 1, QColor(0, 0, 0, 0) },
        /* 12 */ { 64, 2, 22, QColor(0, 0, 0, 0) }, // the cut corner
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QImage image = theme::logo_pixmap(cases[i].px).toImage();
        const QColor got = at_box_point(image, cases[i].px, cases[i].x, cases[i].y);
        if (cases[i].expected.alpha() == 0)
            EXPECT_EQ(got.alpha(), 0) << "case " << i;
        else
            EXPECT_EQ(got, cases[i].expected) << "case " << i;
    }
}

TEST(ProductMark, PixmapsAreTwiceTheirLogicalSize)
{
    const QPixmap mark = theme::logo_pixmap(30);
    EXPECT_EQ(mark.size(), QSize(60, 60));
    EXPECT_EQ(mark.devicePixelRatio(), 2.0);
    EXPECT_EQ(mark.deviceIndependentSize(), QSizeF(30, 30));

    const QIcon app = theme::app_icon();
    QList<QSize> sizes = app.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    ASSERT_EQ(sizes.size(), 7);
    EXPECT_EQ(sizes.back(), QSize(512, 512));
    EXPECT_EQ(sizes.front(), QSize(32, 32));
}

} // namespace
} // namespace orvanta
