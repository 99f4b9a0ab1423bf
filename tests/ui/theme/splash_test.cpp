/*
 * Checks the splash card by reading pixels and comparing whole images, with no reference picture
 * on disk. The first three tests call splash_pixmap directly; the last drives a Splash window and
 * compares its pixmap with what splash_pixmap gives for the same progress and line. Positions
 * passed to card_at are logical, while corners and copied areas are in device pixels.
 */
#include "ui/theme/splash.h"

#include "ui/theme/theme.h"

#include <QImage>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// A logical point of the card in the device image (ratio 2).
QColor card_at(const QImage& image, double x, double y)
{
    return image.pixelColor(int(x * 2), int(y * 2));
}

TEST(SplashCard, IsTwiceItsLogicalSizeWithTransparentCorners)
{
    const QPixmap card = splash_pixmap();
    EXPECT_EQ(card.size(), QSize(1120, 1200));
    EXPECT_EQ(card.devicePixelRatio(), 2.0);
    EXPECT_EQ(card.deviceIndependentSize(), QSizeF(560, 600));
    const QImage image = card.toImage();
    // The extra point (4, 4) lies 2 logical units in from the corner, so more than the outermost
    // pixel has to be cut away.
    for (QPoint corner : { QPoint(0, 0), QPoint(1119, 0), QPoint(0, 1199), QPoint(1119, 1199), QPoint(4, 4) })
        EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
    EXPECT_EQ(card_at(image, 30, 580), QColor(theme::NAVY));
    EXPECT_EQ(card_at(image, 280, 120), QColor(theme::ACCENT)); // the mark's body
}

// The probes near the fill's edge sit about 4 units to either side of it, as 335 and 327 do around
// 331, so smoothing at the edge does not touch the colour read.
TEST(SplashCard, ProgressFillGrowsLeftwardsFromTheBarsRightEnd)
{
    const QColor mint(theme::MINT), track("#312E81"), navy(theme::NAVY);
    // The track runs from x 110 to 450 at y 478 to 484; the fill ends at 450 and is 340 x progress wide.
    struct Case {
        double progress;
        double x;
        QColor expected;
    } cases[] = {
        /* 0 */ { 0.35, 440, mint },
        /* 1 */ { 0.35, 335, mint }, // fill from about 331
        /* 2 */ { 0.35, 327, track },
        /* 3 */ { 0.35, 200, track },
        /* 4 */ { 0.7, 216, mint }, // fill from 212
        /* 5 */ { 0.7, 208, track },
        /* 6 */ { 0.7, 440, mint },
        /* 7 */ { 1.0, 115, mint },
        /* 8 */ { 2.5, 115, mint }, // above 1 draws the full bar
        /* 9 */ { 0.0, 440, track },
        /* 10 */ { -1.0, 440, track },
        /* 11 */ { 1.0, 100, navy }, // left of the track
        /* 12 */ { 1.0, 460, navy }, // right of the track
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QImage image = splash_pixmap(cases[i].progress).toImage();
        // Row 481 is the middle of the track's height, clear of its upper and lower edges.
        EXPECT_EQ(card_at(image, cases[i].x, 481), cases[i].expected) << "case " << i;
    }
}

TEST(SplashCard, StatusLineChangesOnlyTheLastLine)
{
    const QImage plain = splash_pixmap(0.35).toImage();
    const QImage with_line = splash_pixmap(0.35, "טוען").toImage();
    // Device row 1024 is logical 512: everything above must match exactly, and the band from there
    // to 546 must differ. Rows below that are not compared.
    EXPECT_EQ(plain.copy(0, 0, 1120, 1024), with_line.copy(0, 0, 1120, 1024));
    EXPECT_NE(plain.copy(0, 1024, 1120, 68), with_line.copy(0, 1024, 1120, 68));
}

TEST(SplashCard, WindowShowsTheCardAndRepaintsOnProgress)
{
    Splash splash;
    EXPECT_TRUE(splash.line.isEmpty());
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splash.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(splash.pixmap().toImage(), splash_pixmap(0.35).toImage());
    splash.progress(0.7);
    EXPECT_EQ(splash.pixmap().toImage(), splash_pixmap(0.7).toImage());

    // The line given at construction has to survive progress(), which is passed only the number.
    Splash with_line("טוען");
    with_line.progress(1.0);
    EXPECT_EQ(with_line.pixmap().toImage(), splash_pixmap(1.0, "טוען").toImage());
}

} // namespace
} // namespace orvanta
