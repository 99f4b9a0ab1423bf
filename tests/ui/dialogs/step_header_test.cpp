/*
 * Renders the step header into a transparent image and reads single pixels to check which circles,
 * segments and names take which colour. Steps run right to left in equal columns: at width 900
 * four steps get 225 px each, so the fixed sample points hold for that width and step count.
 * Circle rims are compared exactly, while segments and names go through same_colour.
 */
#include "ui/dialogs/step_header.h"

#include "ui/theme/theme.h"

#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Rendered without the window background, so that what the header paints is all there is.
QImage grab_header(StepHeader& header, int width)
{
    header.resize(width, header.height());
    QImage img(header.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; clearing it lets alpha 0 mean that the header painted
    // nothing there.
    img.fill(Qt::transparent);
    header.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}

// The strip paints no background, so an antialiased 1-px line half covers its pixels: compare the
// colour, not the coverage.
bool same_colour(QColor got, QColor wanted)
{
    // An unpainted pixel reads as black with alpha 0, so alpha is tested first. The tolerance of 3
    // absorbs the rounding of premultiplied 8-bit colour.
    return got.alpha() > 0 && std::abs(got.red() - wanted.red()) <= 3
        && std::abs(got.green() - wanted.green()) <= 3 && std::abs(got.blue() - wanted.blue()) <= 3;
}

const QColor ACCENT(theme::ACCENT);
const QColor PENDING("#E7EAF0");
const QColor LINE(theme::LINE);

TEST(StepHeader, FourStepsAt900)
{
    StepHeader header({ "שם הפרויקט", "קובץ נתונים", "הגדרות מדבקה", "פורמט" });
    // Equal limits pin the height, so grab_header, which keeps the header's own height, yields 54
    // rows.
    EXPECT_EQ(header.minimumHeight(), 54);
    EXPECT_EQ(header.maximumHeight(), 54);
    const QImage img = grab_header(header, 900);
    // Circle rims sampled 10 px left of the centre, away from the digits.
    EXPECT_EQ(img.pixelColor(777, 16), ACCENT) << "step 1, rightmost, current";
    // Column 2 spans 450 to 675, its centre is near 562, and 10 px to the left gives 552.
    EXPECT_EQ(img.pixelColor(552, 16), PENDING);
    EXPECT_EQ(img.pixelColor(327, 16), PENDING);
    EXPECT_EQ(img.pixelColor(102, 16), PENDING);
    EXPECT_TRUE(same_colour(img.pixelColor(680, 16), LINE)) << "segment from step 1";
    EXPECT_TRUE(same_colour(img.pixelColor(230, 16), LINE));
    EXPECT_EQ(img.pixelColor(576, 16).alpha(), 0) << "the segment ends 4 px before the next circle";
    EXPECT_EQ(img.pixelColor(680, 10).alpha(), 0) << "segments run at the height of the centres";
    // Names: the current one is ink, the others muted; each within its own column.
    auto has_colour_in = [&img](QRect box, QColor wanted) {
        // QRect's bottom() and right() are the last pixels inside the box, hence <= in both loops.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (img.pixelColor(x, y).alpha() > 128 && same_colour(img.pixelColor(x, y), wanted))
                    return true;
        return false;
    };
    EXPECT_TRUE(has_colour_in(QRect(675, 32, 225, 20), QColor(theme::INK)));
    EXPECT_FALSE(has_colour_in(QRect(0, 32, 225, 20), QColor(theme::INK)));
    EXPECT_TRUE(has_colour_in(QRect(0, 32, 225, 20), QColor(theme::MUTED)));
}

TEST(StepHeader, SetMarksFinishedSteps)
{
    // current counts from 0: circle i is accented when i <= current, segment i when i < current.
    // With 2, circles 0 to 2 and segments 0 and 1 are accented. One past the last step (4) marks
    // everything finished, and -1 marks nothing.
    struct Case {
        int current;
        std::vector<QColor> circles; // right to left
        std::vector<QColor> segments;
    } cases[] = {
        /*0*/ { 2, { ACCENT, ACCENT, ACCENT, PENDING }, { ACCENT, ACCENT, LINE } },
        /*1*/ { 4, { ACCENT, ACCENT, ACCENT, ACCENT }, { ACCENT, ACCENT, ACCENT } },
        /*2*/ { -1, { PENDING, PENDING, PENDING, PENDING }, { LINE, LINE, LINE } },
    };
    for (const auto& c : cases) {
        StepHeader header({ "א", "ב", "ג", "ד" });
        header.set(c.current);
        EXPECT_EQ(header.current, c.current);
        const QImage img = grab_header(header, 900);
        const int circle_x[] = { 777, 552, 327, 102 };
        const int segment_x[] = { 680, 450, 230 };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(img.pixelColor(circle_x[i], 16), c.circles[size_t(i)]) << c.current << " circle " << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(same_colour(img.pixelColor(segment_x[i], 16), c.segments[size_t(i)]))
                << c.current << " segment " << i;
    }
}

TEST(StepHeader, OneStepAndNone)
{
    StepHeader one({ "פורמט" });
    const QImage img = grab_header(one, 300);
    // One column of 300 px has its centre at 150, so the rim is sampled at 140.
    EXPECT_EQ(img.pixelColor(140, 16), ACCENT) << "one step sits in the middle";
    StepHeader none({});
    EXPECT_FALSE(grab_header(none, 300).isNull()) << "no steps paints nothing and does not divide by zero";
}

} // namespace
} // namespace orvanta
