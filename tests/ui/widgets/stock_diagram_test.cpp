/*
 * Checks how label stock becomes a picture, first as numbers and then as pixels. A StockGeometry
 * and a widget size go through stock_layout, and the resulting rectangles, dimension lines and
 * footer are compared with values worked out by hand. The later tests paint a StockDiagram,
 * compute the same layout from its Template and use those rectangles to pick the pixels to sample.
 * The expected values rest on borders of 12 left, right and below the liner and 22 above it.
 */
#include "ui/widgets/stock_diagram.h"

#include "core/model/model.h"
#include "tests/ui/widgets/ink_span.h"
#include "ui/theme/theme.h"

#include <QImage>
#include <QVBoxLayout>

#include <cmath>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Label size and row gap keep the StockGeometry defaults. The liner width is a separate field that
// has to agree with the others, so it is derived here.
StockGeometry stock(int columns, const char* fill_order, double col_gap = 3, double side_margin = 0)
{
    StockGeometry g;
    g.columns = columns;
    g.fill_order = fill_order;
    g.col_gap_mm = col_gap;
    g.side_margin_mm = side_margin;
    // Zero columns must count as one here as in the layout: unclamped, the liner would be 0 x 50 -
    // 3 = -3 mm wide and nothing would be drawn.
    const int c = std::max(1, columns);
    g.liner_width_mm = 2 * side_margin + c * g.width_mm + (c - 1) * col_gap;
    return g;
}

// Keeps the order in which the layout stores its labels, so the numbers read left to right only if
// each row is stored that way.
std::vector<int> first_row_numbers(const StockLayout& layout)
{
    std::vector<int> numbers;
    for (const StockLabel& label : layout.labels)
        if (label.row == 0) numbers.push_back(label.number);
    return numbers;
}

// Returns -1 when no label is flagged. A second flagged label records a failure, but the scan goes
// on and the last index is returned.
int first_label_index(const StockLayout& layout)
{
    int found = -1;
    for (size_t i = 0; i < layout.labels.size(); ++i)
        if (layout.labels[i].first) {
            EXPECT_EQ(found, -1) << "more than one first label";
            found = int(i);
        }
    return found;
}

TEST(StockDiagram, NumbersTheFirstRowInFillOrder)
{
    struct Case {
        int columns;
        const char* fill_order;
        std::vector<int> numbers; // left to right
        int first; // index from the left of the label filled first
    } cases[] = {
        /* 0 */ { 3, "rtl", { 3, 2, 1 }, 2 },
        /* 1 */ { 3, "ltr", { 1, 2, 3 }, 0 },
        /* 2 */ { 3, "RTL", { 1, 2, 3 }, 0 }, // anything but "rtl" reads as "ltr"
        /* 3 */ { 1, "rtl", { 1 }, 0 },
        /* 4 */ { 0, "rtl", { 1 }, 0 }, // no columns: drawn as one
        /* 5 */ { -2, "ltr", { 1 }, 0 },
        /* 6 */ { 2, "rtl", { 2, 1 }, 1 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const StockLayout layout
            = stock_layout(stock(cases[i].columns, cases[i].fill_order), QSizeF(400, 132));
        ASSERT_TRUE(layout.drawable) << "case " << i;
        EXPECT_EQ(first_row_numbers(layout), cases[i].numbers) << "case " << i;
        EXPECT_EQ(first_label_index(layout), cases[i].first) << "case " << i;
        // Two rows are laid out whatever the column count, so three columns give six labels.
        EXPECT_EQ(layout.labels.size(), 2 * cases[i].numbers.size()) << "case " << i;
        // The first row sits at the front of labels, so index k is also the column. Rising left
        // edges prove that the numbers above were read left to right.
        for (size_t k = 1; k < cases[i].numbers.size(); ++k)
            EXPECT_LT(layout.labels[k - 1].rect.left(), layout.labels[k].rect.left()) << "case " << i;
    }
}

TEST(StockDiagram, DefaultStockFitsByHeight)
{
    // 50 x 30 mm, one column, gaps 3: drawn height 30 x 1.55 + 3 = 49.5 mm.
    const StockLayout layout = stock_layout(stock(1, "rtl"), QSizeF(300, 132));
    ASSERT_TRUE(layout.drawable);
    // The height is the tighter limit: 98 / 49.5 is about 1.98, while the width would allow (300 -
    // 24) / 50 = 5.52.
    const double s = (132.0 - 34) / 49.5;
    EXPECT_DOUBLE_EQ(layout.scale, s);
    EXPECT_DOUBLE_EQ(layout.liner.top(), 22);
    EXPECT_DOUBLE_EQ(layout.liner.width(), 50 * s);
    EXPECT_DOUBLE_EQ(layout.liner.left(), (300 - 50 * s) / 2);
    EXPECT_NEAR(layout.liner.bottom(), 132 - 12, 1e-9);
    // The second row starts one label height and one row gap lower.
    EXPECT_DOUBLE_EQ(layout.labels[1].rect.top(), 22 + 33 * s);

    ASSERT_EQ(layout.dimensions.size(), 2u);
    EXPECT_EQ(layout.dimensions[0].text, QString::fromUtf8("רוחב 50"));
    EXPECT_DOUBLE_EQ(layout.dimensions[0].line.y1(), 18);
    EXPECT_EQ(layout.dimensions[0].text_box, QRectF(layout.liner.left() - 30, 3, 50 * s + 60, 12));
    EXPECT_EQ(layout.dimensions[1].text, QString::fromUtf8("↕ 3"));
    // Without AlignAbsolute, Qt swaps left and right in a right-to-left widget and the text would
    // move to the other end of its box.
    EXPECT_EQ(layout.dimensions[1].text_align, Qt::AlignRight | Qt::AlignAbsolute);
    EXPECT_DOUBLE_EQ(layout.dimensions[1].line.x1(), layout.liner.right() + 6);
    // The line spans the gap between the rows, from the first label's bottom at 30 mm to the
    // second's top at 33 mm.
    EXPECT_DOUBLE_EQ(layout.dimensions[1].line.y1(), 22 + 30 * s);
    EXPECT_DOUBLE_EQ(layout.dimensions[1].line.y2(), 22 + 33 * s);

    EXPECT_EQ(layout.footer, QString::fromUtf8("רוחב שורה כולל: 50 מ\"מ"));
    EXPECT_EQ(layout.footer_box, QRectF(0, 118, 300, 14));
}

TEST(StockDiagram, WideStockFitsByWidthAndMarksGapsAndMargin)
{
    // Three 50 mm columns, 2.5 mm apart, 1.5 mm margins: 2 x 1.5 + 150 + 5 = 158 mm.
    const StockLayout layout = stock_layout(stock(3, "rtl", 2.5, 1.5), QSizeF(300, 250));
    ASSERT_TRUE(layout.drawable);
    // Now the width is the tighter limit: 276 / 158 is about 1.75, against (250 - 34) / 49.5,
    // about 4.36, by height.
    EXPECT_DOUBLE_EQ(layout.scale, (300.0 - 24) / 158);
    EXPECT_DOUBLE_EQ(layout.liner.left(), 12);
    EXPECT_DOUBLE_EQ(layout.liner.right(), 288);
    ASSERT_EQ(layout.dimensions.size(), 4u);
    const double s = layout.scale;
    EXPECT_EQ(layout.dimensions[1].text, "2.5");
    // The first gap runs from 1.5 + 50 = 51.5 mm to 51.5 + 2.5 = 54 mm, and is marked at half the
    // label height.
    EXPECT_DOUBLE_EQ(layout.dimensions[1].line.x1(), 12 + 51.5 * s);
    EXPECT_DOUBLE_EQ(layout.dimensions[1].line.x2(), 12 + 54 * s);
    EXPECT_DOUBLE_EQ(layout.dimensions[1].line.y1(), 22 + 15 * s);
    EXPECT_EQ(layout.dimensions[2].text, "1.5");
    EXPECT_DOUBLE_EQ(layout.dimensions[2].line.x1(), 12);
    EXPECT_DOUBLE_EQ(layout.dimensions[2].line.x2(), 12 + 1.5 * s);
    // The margin is marked lower than the gap, at 0.82 x 30 = 24.6 mm down the label instead of
    // 15.
    EXPECT_DOUBLE_EQ(layout.dimensions[2].line.y1(), 22 + 30 * s * 0.82);
    EXPECT_EQ(layout.footer, QString::fromUtf8("רוחב שורה כולל: 158 מ\"מ"));
}

TEST(StockDiagram, ZeroColumnGapStillMarkedWithZero)
{
    const StockLayout layout = stock_layout(stock(2, "rtl", 0), QSizeF(300, 132));
    // A column gap of 0 keeps its entry while a side margin of 0 gets none, which leaves width,
    // column gap and row gap.
    ASSERT_EQ(layout.dimensions.size(), 3u);
    EXPECT_EQ(layout.dimensions[1].text, "0");
    EXPECT_DOUBLE_EQ(layout.dimensions[1].line.length(), 0);
}

bool finite_rect(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width())
        && std::isfinite(r.height());
}

// Drawing needs a positive size in both directions. Case 3 gives a drawn height of -10 x 1.55 + 3
// = -12.5 mm, and case 5 leaves exactly 24 - 24 = 0 pixels of width. The footer must be filled in
// even then, with a finite box.
TEST(StockDiagram, DegenerateStockOrTinyWidgetDrawsNoStock)
{
    struct Case {
        double liner_width, height, row_gap;
        QSizeF widget;
    } cases[] = {
        /* 0 */ { 0, 30, 3, QSizeF(300, 132) }, // liner width 0
        /* 1 */ { -10, 30, 3, QSizeF(300, 132) }, // negative liner
        /* 2 */ { 50, 0, 0, QSizeF(300, 132) }, // nothing to draw in height
        /* 3 */ { 50, -10, 3, QSizeF(300, 132) },
        /* 4 */ { 50, 30, 3, QSizeF(20, 132) }, // narrower than the side margins
        /* 5 */ { 50, 30, 3, QSizeF(24, 132) },
        /* 6 */ { 50, 30, 3, QSizeF(300, 30) }, // lower than the top and bottom margins
        /* 7 */ { 50, 30, 3, QSizeF(0, 0) },
        /* 8 */ { std::nan(""), 30, 3, QSizeF(300, 132) },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        StockGeometry g = stock(1, "rtl");
        g.liner_width_mm = cases[i].liner_width;
        g.height_mm = cases[i].height;
        g.row_gap_mm = cases[i].row_gap;
        const StockLayout layout = stock_layout(g, cases[i].widget);
        EXPECT_FALSE(layout.drawable) << "case " << i;
        EXPECT_TRUE(layout.labels.empty()) << "case " << i;
        EXPECT_TRUE(layout.dimensions.empty()) << "case " << i;
        EXPECT_TRUE(finite_rect(layout.footer_box)) << "case " << i;
        EXPECT_TRUE(layout.footer.startsWith(QString::fromUtf8("רוחב שורה כולל: "))) << "case " << i;
    }
}

// The test and the widget share one Template, so a field changed after construction must show in
// the next grab without any call on the widget.
TEST(StockDiagram, ReadsTheTemplateAtEveryPaint)
{
    auto t = std::make_shared<Template>();
    t->columns = 3;
    t->col_gap = 2.0;
    t->side_margin = 1.0;
    StockDiagram diagram(t);
    EXPECT_EQ(diagram.minimumHeight(), 132);
    diagram.resize(400, 132);

    const StockGeometry g = stock_geometry(*t);
    EXPECT_DOUBLE_EQ(g.liner_width_mm, 2 * 1.0 + 3 * 50 + 2 * 2.0);
    const StockLayout layout = stock_layout(g, diagram.size());
    const QImage image = diagram.grab().toImage();
    // The label filled first ("rtl": the rightmost) is outlined in the accent colour, the others in grey.
    const QRectF first = layout.labels[2].rect;
    const QRectF other = layout.labels[0].rect;
    // The pixel is taken on the left edge at half height, clear of the corners. The accent has far
    // more blue than red, while in a grey the two are nearly equal.
    const QColor first_edge = image.pixelColor(int(first.left()), int(first.center().y()));
    const QColor other_edge = image.pixelColor(int(other.left()), int(other.center().y()));
    EXPECT_GT(first_edge.blue() - first_edge.red(), 60) << first_edge.name().toStdString();
    EXPECT_LT(std::abs(other_edge.blue() - other_edge.red()), 40) << other_edge.name().toStdString();

    t->fill_order = "ltr";
    const QImage ltr = diagram.grab().toImage();
    // The rectangles computed above still hold, because the fill order changes only which label is
    // first, not where the labels stand.
    const QColor left_edge = ltr.pixelColor(int(other.left()), int(other.center().y()));
    EXPECT_GT(left_edge.blue() - left_edge.red(), 60) << left_edge.name().toStdString();
}

// In a right-to-left window the row-gap text still stands at the right of its box, under the line.
TEST(StockDiagram, RowGapTextIsRightAlignedInRightToLeft)
{
    auto t = std::make_shared<Template>();
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(&window);
    // Declared after window so that it is destroyed first and leaves its parent. In the other
    // order window would delete an object on the stack.
    StockDiagram diagram(t);
    diagram.setFixedSize(300, 132);
    column->addWidget(&diagram);
    window.show();
    const StockLayout layout = stock_layout(stock_geometry(*t), diagram.size());
    ASSERT_EQ(layout.dimensions.back().text, QString::fromUtf8("↕ 3"));
    const QRect box = layout.dimensions.back().text_box.toAlignedRect();
    const testing::InkSpan text = testing::ink_span(diagram.grab().toImage(), box);
    ASSERT_GT(text.width(), 4);
    EXPECT_NEAR(text.last, box.right(), 2);
    // A start well inside the box rules out a text that fills it, which would touch the right edge
    // under any alignment.
    EXPECT_GT(text.first, box.left() + 10);
}

TEST(StockDiagram, PaintsDegenerateStockAsAnEmptyPanel)
{
    auto t = std::make_shared<Template>();
    t->width = 0.0;
    t->side_margin = 0.0;
    StockDiagram diagram(t);
    for (QSize size : { QSize(300, 132), QSize(10, 132), QSize(300, 20) }) {
        diagram.resize(size);
        const QImage image = diagram.grab().toImage();
        EXPECT_EQ(image.pixelColor(size.width() / 2, 10), QColor(theme::PANEL));
    }
    // A null template is accepted and leaves the plain panel, even at a point where a default
    // stock would have its first label.
    StockDiagram without_template(nullptr);
    without_template.resize(100, 132);
    EXPECT_EQ(without_template.grab().toImage().pixelColor(50, 60), QColor(theme::PANEL));
}

} // namespace
} // namespace orvanta
