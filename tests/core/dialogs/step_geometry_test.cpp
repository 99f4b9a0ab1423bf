/*
 * Checks the drawing shapes of a right-to-left step bar. step_shapes divides the width into equal
 * columns and returns, for each step, a circle, a name box, an optional joining line and the two
 * state flags. The first test fixes the geometry with the first step current, the second varies
 * the current step.
 */
#include "core/dialogs/step_geometry.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(StepGeometry, ColumnsFromTheRight)
{
    // Case 0: columns are 900 / 4 = 225 wide and the first starts at 675, so its 24-pixel circle
    // sits at 675 + 100 = 775. Lines keep 4 pixels from the circles: 775 - 4 = 771 to 550 + 24 + 4
    // = 578. In case 1 the middle circle is 250 - 12 = 238, from the exact centre; the truncated
    // name box would give 237.
    struct Case {
        int count;
        int width;
        std::vector<int> circle_x;
        std::vector<QLine> segments;
        std::vector<QRect> names;
    } cases[] = {
        /*0*/ { 4, 900, { 775, 550, 325, 100 },
            { QLine(771, 16, 578, 16), QLine(546, 16, 353, 16), QLine(321, 16, 128, 16) },
            { QRect(675, 32, 225, 20), QRect(450, 32, 225, 20), QRect(225, 32, 225, 20),
                QRect(0, 32, 225, 20) } },
        /*1*/
        { 3, 500, { 404, 238, 71 }, { QLine(400, 16, 266, 16), QLine(234, 16, 99, 16) },
            { QRect(333, 32, 166, 20), QRect(166, 32, 166, 20), QRect(0, 32, 166, 20) } },
        /*2*/ { 1, 300, { 138 }, {}, { QRect(0, 32, 300, 20) } },
    };
    for (const auto& c : cases) {
        const auto shapes = step_shapes(c.count, c.width, 0);
        ASSERT_EQ(int(shapes.size()), c.count);
        std::vector<int> xs;
        std::vector<QLine> segments;
        std::vector<QRect> names;
        for (const auto& s : shapes) {
            xs.push_back(s.circle.x());
            EXPECT_EQ(s.circle.y(), 4);
            EXPECT_EQ(s.circle.size(), QSize(24, 24));
            // The last step has no line to a next one, so this list is one shorter than the
            // others.
            if (s.segment) segments.push_back(*s.segment);
            names.push_back(s.name_box);
        }
        EXPECT_EQ(xs, c.circle_x) << c.count;
        EXPECT_EQ(segments, c.segments) << c.count;
        EXPECT_EQ(names, c.names) << c.count;
    }
}

TEST(StepGeometry, FinishedAndCurrent)
{
    // Steps before the current index are finished. An index at or past the count finishes them all
    // and leaves none current; -1 does neither.
    struct Case {
        int current;
        std::vector<bool> finished;
        std::vector<bool> is_current;
    } cases[] = {
        /*0*/ { 0, { false, false, false, false }, { true, false, false, false } },
        /*1*/ { 2, { true, true, false, false }, { false, false, true, false } },
        /*2*/ { 4, { true, true, true, true }, { false, false, false, false } },
        /*3*/ { 9, { true, true, true, true }, { false, false, false, false } },
        /*4*/ { -1, { false, false, false, false }, { false, false, false, false } },
    };
    for (const auto& c : cases) {
        std::vector<bool> finished, current;
        for (const auto& s : step_shapes(4, 900, c.current)) {
            finished.push_back(s.finished);
            current.push_back(s.current);
        }
        EXPECT_EQ(finished, c.finished) << c.current;
        EXPECT_EQ(current, c.is_current) << c.current;
    }
    EXPECT_TRUE(step_shapes(0, 900, 0).empty()) << "no steps: nothing to divide the width by";
}
