#include "core/dialogs/screen_fit.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The free areas of the screens shops have, in the toolkit's logical pixels.
const QRect WIDE_1440_900(0, 0, 1440, 900);
const QRect LAPTOP_WITH_PANEL(0, 32, 1366, 736); // 1366 x 768 at 100 %, a 32-px panel at the top
const QRect LAPTOP_125(0, 0, 1093, 614); // 1366 x 768 at 125 %
const QRect FULL_HD_150(0, 0, 1280, 720); // 1920 x 1080 at 150 %, 2560 x 1440 at 200 %
const QRect SECOND_SCREEN(1920, 0, 1536, 864); // right of another, 1920 x 1080 at 125 %

TEST(ScreenFit, MinimumKeepsItsSizeWhereTheScreenHasRoom)
{
    const QMargins title = frame_allowance(QMargins());
    struct Case {
        QSize wanted;
        QRect available;
        QMargins frame;
        QSize expected;
    } cases[] = {
        /*0*/ { { 1180, 740 }, WIDE_1440_900, title, { 1180, 740 } },
        /*1*/ { { 1180, 740 }, LAPTOP_WITH_PANEL, title, { 1180, 696 } }, // 736 less the title bar
        /*2*/ { { 1180, 740 }, LAPTOP_125, title, { 1093, 574 } },
        /*3*/ { { 900, 720 }, FULL_HD_150, title, { 900, 680 } },
        /*4*/ { { 900, 720 }, LAPTOP_125, frame_allowance(QMargins(4, 28, 4, 4)), { 900, 570 } },
        /*5*/ { { 1180, 740 }, LAPTOP_125, frame_allowance(QMargins(4, 28, 4, 4)), { 1085, 570 } },
        /*6*/ { { 420, 0 }, LAPTOP_125, title, { 420, 0 } }, // a width only
        /*7*/ { { -1, -1 }, LAPTOP_125, title, { 0, 0 } }, // none asked
        /*8*/ { { 900, 720 }, QRect(0, 0, 30, 20), title, { 30, 0 } }, // a frame larger than the screen
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(minimum_on_screen(c.wanted, c.available, c.frame), c.expected) << "case " << i;
    }
}

TEST(ScreenFit, OpeningKeepsItsSizeWhereTheScreenHoldsItWhole)
{
    const QMargins title = frame_allowance(QMargins());
    struct Case {
        QSize wanted;
        QRect available;
        QSize expected;
    } cases[] = {
        /*0*/ { { 1440, 880 }, WIDE_1440_900, { 1440, 880 } }, // held whole: as on any large screen
        /*1*/ { { 1440, 880 }, QRect(0, 0, 1920, 1200), { 1440, 880 } },
        /*2*/ { { 1440, 880 }, LAPTOP_WITH_PANEL, { 1366, 696 } }, // room left for a title bar
        /*3*/ { { 1440, 880 }, LAPTOP_125, { 1093, 574 } },
        /*4*/ { { 1440, 880 }, SECOND_SCREEN, { 1440, 824 } }, // only the height is short
        /*5*/ { { 1180, 760 }, FULL_HD_150, { 1180, 680 } },
        /*6*/ { { 1180, 760 }, QRect(0, 0, 1280, 760), { 1180, 760 } }, // exactly held
        /*7*/ { { 1180, 761 }, QRect(0, 0, 1280, 760), { 1180, 720 } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(opening_on_screen(c.wanted, c.available, title), c.expected) << "case " << i;
    }
}

// A window fitted in logical pixels lands on the screen in device pixels: the toolkit rounds the
// screen's free area, the told frame, the window's place and its size each on its own. Whatever the
// frame, the framed window stays on the screen at every ratio shops use, and gives up at most a few
// pixels for it.
TEST(ScreenFit, FramedWindowStaysOnTheScreenInDevicePixels)
{
    const auto round_by = [](int px, double ratio) { return int(std::lround(px / ratio)); };
    const QSize screens[] = { { 1366, 768 }, { 1920, 1080 }, { 2560, 1440 } };
    const double ratios[] = { 1.0, 1.25, 1.5, 1.75, 2.0 };
    for (const QSize device : screens)
        for (const double ratio : ratios)
            for (int top = 15; top <= 30; ++top)
                for (int side = 0; side <= 3; ++side)
                    for (int bottom = 0; bottom <= 6; ++bottom) {
                        const QMargins frame_px(side, top, side, bottom);
                        const QRect available(
                            0, 0, round_by(device.width(), ratio), round_by(device.height(), ratio));
                        const QMargins told(round_by(side, ratio), round_by(top, ratio),
                            round_by(side, ratio), round_by(bottom, ratio));
                        const QRect placed = geometry_on_screen(
                            QRect(0, 0, 4000, 3000), available, frame_with_rounding(told, ratio));
                        const QRect inner_px(QPoint(int(std::lround(placed.x() * ratio)),
                                                 int(std::lround(placed.y() * ratio))),
                            QSize(int(std::lround(placed.width() * ratio)),
                                int(std::lround(placed.height() * ratio))));
                        const QRect framed_px = inner_px.marginsAdded(frame_px);
                        const std::string what = std::to_string(device.width()) + " at "
                            + std::to_string(ratio) + ", frame " + std::to_string(side) + ","
                            + std::to_string(top) + "," + std::to_string(bottom);
                        ASSERT_TRUE(QRect(QPoint(), device).contains(framed_px)) << what;
                        ASSERT_GE(framed_px.width(), device.width() - 4 * ratio) << what;
                        ASSERT_GE(framed_px.height(), device.height() - 4 * ratio) << what;
                    }
    // At whole ratios the frame is counted as told.
    EXPECT_EQ(frame_with_rounding(QMargins(1, 11, 1, 3), 2.0), QMargins(1, 11, 1, 3));
}

TEST(ScreenFit, FrameAllowanceKeepsTheLargerOfEachSide)
{
    EXPECT_EQ(frame_allowance(QMargins()), UNTOLD_FRAME_PX);
    EXPECT_EQ(frame_allowance(QMargins(3, 30, 3, 3)), QMargins(3, 40, 3, 3));
    EXPECT_EQ(frame_allowance(QMargins(5, 52, 5, 5)), QMargins(5, 52, 5, 5));
}

TEST(ScreenFit, WindowIsBroughtWithinTheFreeArea)
{
    const QMargins none;
    const QMargins decorated(4, 30, 4, 4);
    struct Case {
        QRect wanted;
        QRect available;
        QMargins frame;
        QRect expected;
    } cases[] = {
        // 0: already inside: left where it is
        { { 0, 0, 1440, 880 }, WIDE_1440_900, none, { 0, 0, 1440, 880 } },
        // 1: larger than the area: shrunk to it, at its corner
        { { 0, 0, 1440, 880 }, FULL_HD_150, none, { 0, 0, 1280, 720 } },
        // 2: the frame counts: the title bar stays on the screen
        { { 0, 0, 1440, 880 }, FULL_HD_150, decorated, { 4, 30, 1272, 686 } },
        // 3: under a panel at the top: moved down below it
        { { 100, 0, 1180, 700 }, LAPTOP_WITH_PANEL, none, { 100, 32, 1180, 700 } },
        // 4: a dialog centred over its window but too tall: shrunk around its centre, then moved in
        { { 56, -73, 1180, 760 }, LAPTOP_125, none, { 0, 0, 1093, 614 } },
        // 5: a small dialog sticking out on the right: moved in, size kept
        { { 900, 100, 300, 200 }, LAPTOP_125, none, { 793, 100, 300, 200 } },
        // 6: on the second screen, too wide: kept on that screen
        { { 1900, 10, 1600, 900 }, SECOND_SCREEN, none, { 1920, 0, 1536, 864 } },
        // 7: a size that fits, off the top-left corner: moved in whole
        { { -50, -20, 600, 400 }, LAPTOP_WITH_PANEL, decorated, { 4, 62, 600, 400 } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QRect placed = geometry_on_screen(c.wanted, c.available, c.frame);
        EXPECT_EQ(placed, c.expected) << "case " << i << ": " << placed.x() << "," << placed.y() << " "
                                      << placed.width() << "x" << placed.height();
        EXPECT_TRUE(c.available.contains(placed.marginsAdded(c.frame))) << "case " << i;
    }
}

} // namespace
} // namespace orvanta
