/*
 * Checks the calibration label by its geometry in dots and by looking for ink in the finished
 * picture. Small helpers count black dots in an area or separate black runs along a line, so
 * frame, cross, rulers and texts are tested by position instead of against a stored image. The
 * last test cuts labels back out of composed rows and compares them with labels drawn singly,
 * which ties numbering to column order.
 */
#include "core/printing/calibration.h"

#include <gtest/gtest.h>
#include <vector>

using namespace orvanta;

namespace {

// Columns, gaps and fill order stay at the template's defaults; tests that need others set them
// afterwards.
Template label_of(double width, double height, int dpi)
{
    Template t;
    t.width = width;
    t.height = height;
    t.dpi = dpi;
    return t;
}

// Grey levels below 128 count as ink, so a faint antialiased edge reads as white.
bool black(const QImage& img, int x, int y)
{
    return img.pixelColor(x, y).red() < 128;
}

// Separate black runs along a dot row or a dot column, between from and to.
int runs_along_row(const QImage& img, int y, int from, int to)
{
    // A run counts at its first black dot, the one with white before it. That reads the dot at
    // from − 1, so from must be at least 1, and a run already under way at from is not counted.
    int runs = 0;
    for (int x = from; x < to; ++x)
        runs += black(img, x, y) && !black(img, x - 1, y);
    return runs;
}

int runs_along_column(const QImage& img, int x, int from, int to)
{
    int runs = 0;
    for (int y = from; y < to; ++y)
        runs += black(img, x, y) && !black(img, x, y - 1);
    return runs;
}

// QRect's bottom() and right() are the last dots inside it, hence <=: a height of 3 from y = 3
// covers rows 3, 4 and 5.
int black_in(const QImage& img, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += black(img, x, y);
    return count;
}

} // namespace

TEST(Calibration, GeometryOfTheWorkedExamples)
{
    struct Case {
        double width, height;
        int dpi;
        int width_dots, height_dots, pen_dots, number_px, size_px;
    };
    const std::vector<Case> cases = {
        /*0*/ { 50, 30, 203, 400, 240, 1, 31, 14 }, // min(52.8, 31.97)
        /*1*/ { 50, 30, 300, 591, 354, 2, 47, 21 },
        /*2*/ { 10, 10, 203, 80, 80, 1, 17, 14 }, // 0.22 × 80 = 17.6
        /*3*/ { 100, 150, 203, 799, 1199, 1, 31, 14 }, // the 4 mm limit
        /*4*/ { 5, 3, 203, 40, 24, 1, 8, 14 }, // at least 8 dots
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Sizes round to the nearest dot: 50 mm at 203 dpi is 399.6, so 400. The number's height
        // is cut down instead: 31.97 gives 31.
        const CalibrationGeometry g = calibration_geometry(label_of(c.width, c.height, c.dpi));
        EXPECT_EQ(g.width_dots, c.width_dots) << "case " << i;
        EXPECT_EQ(g.height_dots, c.height_dots) << "case " << i;
        EXPECT_EQ(g.pen_dots, c.pen_dots) << "case " << i;
        EXPECT_EQ(g.number_px, c.number_px) << "case " << i;
        EXPECT_EQ(g.size_px, c.size_px) << "case " << i;
        const QImage img = calibration_label(label_of(c.width, c.height, c.dpi), 1);
        EXPECT_EQ(img.size(), QSize(c.width_dots, c.height_dots)) << "case " << i;
        EXPECT_EQ(img.format(), QImage::Format_Grayscale8) << "case " << i;
    }
    // Half a millimetre is 0.5 × 203 / 25.4 = 3.996 dots. The cross arm of 28.8 is 0.12 of the
    // 240-dot height.
    const CalibrationGeometry g = calibration_geometry(label_of(50, 30, 203));
    EXPECT_NEAR(g.inset, 3.996, 0.001);
    EXPECT_DOUBLE_EQ(g.centre_x, 200);
    EXPECT_DOUBLE_EQ(g.centre_y, 120);
    EXPECT_NEAR(g.arm, 28.8, 1e-9);
}

TEST(Calibration, MarksOfTheFiftyByThirtyLabel)
{
    const QImage img = calibration_label(label_of(50, 30, 203), 1);
    // The frame, half a millimetre in: its lines lie about 4 dots inside each edge.
    EXPECT_GT(black_in(img, QRect(10, 3, 380, 3)), 370); // top line
    EXPECT_GT(black_in(img, QRect(10, 234, 380, 3)), 370); // bottom line
    EXPECT_GT(black_in(img, QRect(3, 30, 3, 60)), 55); // left line below the rulers' reach
    EXPECT_EQ(black_in(img, QRect(0, 0, 400, 3)), 0); // nothing outside the frame
    EXPECT_EQ(black_in(img, QRect(0, 0, 3, 240)), 0);
    // The cross: 171.2 … 228.8 across, 91.2 … 148.8 down.
    EXPECT_GT(black_in(img, QRect(173, 119, 54, 3)), 50);
    EXPECT_GT(black_in(img, QRect(199, 93, 3, 30)), 28);
    EXPECT_EQ(black_in(img, QRect(150, 100, 15, 15)), 0);
    // Top ruler: 49 ticks across, and only the long ones (5 … 45 mm) reach past 1 mm.
    EXPECT_EQ(runs_along_row(img, 8, 6, 394), 49);
    EXPECT_EQ(runs_along_row(img, 15, 6, 394), 9);
    EXPECT_EQ(runs_along_row(img, 21, 6, 394), 0);
    // Left ruler: 29 ticks down, long ones at 5 … 25 mm.
    EXPECT_EQ(runs_along_column(img, 8, 6, 234), 29);
    EXPECT_EQ(runs_along_column(img, 15, 6, 234), 5);
    // The number sits centred in the band below the cross; the size text top right.
    EXPECT_GT(black_in(img, QRect(170, 150, 60, 60)), 50);
    EXPECT_EQ(black_in(img, QRect(20, 150, 100, 60)), 0);
    EXPECT_GT(black_in(img, QRect(300, 22, 80, 19)), 30);
    EXPECT_EQ(black_in(img, QRect(381, 22, 10, 19)), 0); // 2.5 mm clear of the right edge
}

TEST(Calibration, RulersFollowTheWholeMillimetres)
{
    struct Case {
        double width, height;
        int top_ticks, left_ticks;
    };
    // On the 57.5 mm label the 57 mm mark falls at dot 455.5, on the frame line and past the
    // scan's end at 454, so 56 ticks remain.
    const std::vector<Case> cases = {
        /*0*/ { 57.5, 40, 56, 39 },
        /*1*/ { 10, 10, 9, 9 },
        /*2*/ { 100, 150, 99, 149 },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Template t = label_of(cases[i].width, cases[i].height, 203);
        const QImage img = calibration_label(t, 7);
        EXPECT_EQ(runs_along_row(img, 8, 6, img.width() - 6), cases[i].top_ticks) << "case " << i;
        EXPECT_EQ(runs_along_column(img, 8, 6, img.height() - 6), cases[i].left_ticks) << "case " << i;
    }
}

TEST(Calibration, PenIsTwoDotsAt300Dpi)
{
    const QImage img = calibration_label(label_of(50, 30, 300), 1);
    int thickness = 0;
    // Column 300 lies between the ticks at 25 mm (dot 295.3) and 26 mm (dot 307.1), so only the
    // frame line can add to the count.
    for (int y = 0; y < 20; ++y)
        thickness += black(img, 300, y);
    EXPECT_EQ(thickness, 2); // the top frame line, between two ticks
}

TEST(Calibration, RowsAreNumberedAcrossInFillOrder)
{
    struct Case {
        int columns;
        QString fill_order;
        int n_rows;
        int rows;
        int per_row;
    };
    // A column count of 0 acts as one column, and zero or negative row counts give no rows.
    const std::vector<Case> cases = {
        /*0*/ { 3, QStringLiteral("rtl"), 5, 5, 3 },
        /*1*/ { 3, QStringLiteral("ltr"), 5, 5, 3 },
        /*2*/ { 0, QStringLiteral("rtl"), 5, 5, 1 },
        /*3*/ { 2, QStringLiteral("rtl"), 0, 0, 2 },
        /*4*/ { 2, QStringLiteral("rtl"), -1, 0, 2 },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Template t = label_of(30, 20, 203);
        t.columns = cases[i].columns;
        t.fill_order = cases[i].fill_order;
        const std::vector<PrintRow> rows = calibration_rows(t, cases[i].n_rows);
        ASSERT_EQ(int(rows.size()), cases[i].rows) << "case " << i;
        const double k = dots_per_mm(t);
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].copies, 1) << "case " << i;
            for (int j = 0; j < cases[i].per_row; ++j) {
                // Numbers run on from row to row: with three per row, row 1 position 0 is label 1
                // × 3 + 0 + 1 = 4.
                const QImage expected = calibration_label(t, int(r) * cases[i].per_row + j + 1);
                // The position j follows the fill order, and column_x turns it into a place on the
                // liner. The rounding must match that of the composed row, or the cut-out would be
                // a dot off.
                const int x = int(t.column_x(j) * k + 0.5);
                EXPECT_EQ(rows[r].image.copy(x, 0, expected.width(), expected.height()), expected)
                    << "case " << i << " row " << r << " position " << j;
            }
        }
    }
    // The default is five rows, and with "rtl" label 1 lies in the rightmost column.
    Template t = label_of(30, 20, 203);
    // Fill order is left unset here, so this also pins the template's default to right-to-left.
    t.columns = 2;
    const std::vector<PrintRow> rows = calibration_rows(t);
    ASSERT_EQ(rows.size(), 5u);
    const QImage first = calibration_label(t, 1);
    EXPECT_EQ(
        rows[0].image.copy(rows[0].image.width() - first.width(), 0, first.width(), first.height()), first);
}
