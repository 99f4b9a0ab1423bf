/*
 * Draws a template's label stock in two stages. The layout stage turns millimetres into pixel
 * rectangles, dimension lines and a footer without touching a painter; the paint event then only
 * strokes and fills what the layout holds. One scale, chosen from the widget's size, serves both
 * directions, so the labels keep their proportions. Nothing is cached between paints, so an edited
 * template shows at the next repaint.
 */
#include "ui/widgets/stock_diagram.h"

#include "core/model/model.h"
#include "core/model/number_text.h"
#include "ui/theme/theme.h"
#include "ui/widgets/widgets.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

// The room above the liner holds the width dimension: its line runs at y 18 and its text box from
// 3 to 15.
constexpr double LINER_TOP = 22;

QString mm_text(double mm)
{
    return QString::fromStdString(general_text(mm));
}

// A horizontal dimension; its text sits at the top of a box reaching 30 px beyond either end.
StockDimension horizontal_dimension(double x1, double x2, double y, const QString& text)
{
    // The box is wider than the line so that a narrow gap keeps its text centred: 3 mm at scale 2
    // is a 6 px line in a 66 px box. Taking the smaller end and the absolute length keeps the box
    // valid when x2 lies left of x1.
    return { QLineF(x1, y, x2, y), QLineF(x1, y - 3, x1, y + 3), QLineF(x2, y - 3, x2, y + 3),
        QRectF(std::min(x1, x2) - 30, y - 15, std::abs(x2 - x1) + 60, 12), Qt::AlignHCenter, text };
}

// The gap between rows, marked 6 px right of the liner with the text right-aligned under it. The
// alignment is absolute: a right-to-left painter would turn a plain AlignRight into the left.
StockDimension row_gap_dimension(const StockGeometry& stock, double scale, double liner_right)
{
    const double y1 = LINER_TOP + stock.height_mm * scale;
    const double y2 = y1 + stock.row_gap_mm * scale;
    const double x = liner_right + 6;
    return { QLineF(x, y1, x, y2), QLineF(x - 3, y1, x + 3, y1), QLineF(x - 3, y2, x + 3, y2),
        QRectF(x - 40, y2 + 2, 48, 12), Qt::AlignRight | Qt::AlignAbsolute,
        QString::fromUtf8("↕ ") + mm_text(stock.row_gap_mm) };
}

std::vector<StockLabel> stock_labels(const StockGeometry& stock, int cols, double scale, double left)
{
    // Any other fill order counts from the left. With three columns "rtl" numbers the labels 3, 2,
    // 1 from left to right and marks the last column as first.
    const bool rtl = stock.fill_order == QLatin1String("rtl");
    std::vector<StockLabel> labels;
    for (int row = 0; row < 2; ++row) {
        const double y = LINER_TOP + row * (stock.height_mm + stock.row_gap_mm) * scale;
        for (int i = 0; i < cols; ++i) {
            const double x = left + (stock.side_margin_mm + i * (stock.width_mm + stock.col_gap_mm)) * scale;
            StockLabel label;
            label.rect = QRectF(x, y, stock.width_mm * scale, stock.height_mm * scale);
            label.row = row;
            label.first = row == 0 && i == (rtl ? cols - 1 : 0);
            label.number = row == 0 ? (rtl ? cols - i : i + 1) : 0;
            labels.push_back(label);
        }
    }
    return labels;
}

void paint_labels(QPainter& p, const StockLayout& layout)
{
    // The clip cuts the second row at the liner's end. It must be undone before the dimensions are
    // painted, as some lie outside the liner.
    p.save();
    p.setClipRect(layout.liner);
    for (const StockLabel& label : layout.labels) {
        p.setBrush(QColor("white"));
        p.setPen(label.first ? QPen(QColor(theme::ACCENT), 1.4) : QPen(QColor("#B9B2A0"), 1));
        p.drawRoundedRect(label.rect, 3, 3);
        if (label.row == 0) {
            p.setPen(QPen(QColor(theme::FAINT), 1));
            p.drawText(label.rect, Qt::AlignCenter, QString::number(label.number));
        }
    }
    p.restore();
}

void paint_dimension(QPainter& p, const StockDimension& dimension)
{
    p.drawLine(dimension.line);
    p.drawLine(dimension.tick_start);
    p.drawLine(dimension.tick_end);
    p.drawText(dimension.text_box, int(dimension.text_align), dimension.text);
}

} // namespace

StockLayout stock_layout(const StockGeometry& stock, QSizeF widget_px)
{
    StockLayout layout;
    layout.footer_box = QRectF(0, widget_px.height() - 14, widget_px.width(), 14);
    layout.footer = QString::fromUtf8("רוחב שורה כולל: ") + mm_text(stock.liner_width_mm)
        + QString::fromUtf8(MM_SUFFIX);

    const int cols = std::max(1, stock.columns);
    const double liner_w = stock.liner_width_mm;
    // One full row, the gap and 55% of the next row: 30 mm labels with a 3 mm gap take 49.5 mm.
    const double rows_h = stock.height_mm * 1.55 + stock.row_gap_mm;
    // Without a positive liner and drawn height, or in a widget narrower or lower than its margins, the
    // scale would be infinite, NaN or negative: draw no stock rather than geometry from it.
    if (!(liner_w > 0) || !(rows_h > 0)) return layout;
    // The tighter direction wins. For a 50 mm liner and those 49.5 mm in a 224 by 132 widget,
    // width allows 4 and height 98 / 49.5, so the scale is about 1.98.
    const double scale = std::min((widget_px.width() - 24) / liner_w, (widget_px.height() - 34) / rows_h);
    if (!(scale > 0) || !std::isfinite(scale)) return layout;

    layout.drawable = true;
    layout.scale = scale;
    const double left = (widget_px.width() - liner_w * scale) / 2;
    layout.liner = QRectF(left, LINER_TOP, liner_w * scale, rows_h * scale);
    layout.labels = stock_labels(stock, cols, scale, left);

    const double label_left = left + stock.side_margin_mm * scale;
    const double label_right = label_left + stock.width_mm * scale;
    const double label_h = stock.height_mm * scale;
    layout.dimensions.push_back(horizontal_dimension(
        label_left, label_right, LINER_TOP - 4, QString::fromUtf8("רוחב ") + mm_text(stock.width_mm)));
    // Only the gap after the leftmost label is measured, at half the label's height; the side
    // margin sits lower, at 82%, to keep the two texts apart.
    if (cols > 1)
        layout.dimensions.push_back(horizontal_dimension(label_right, label_right + stock.col_gap_mm * scale,
            LINER_TOP + label_h * 0.5, mm_text(stock.col_gap_mm)));
    if (stock.side_margin_mm > 0)
        layout.dimensions.push_back(horizontal_dimension(
            left, label_left, LINER_TOP + label_h * 0.82, mm_text(stock.side_margin_mm)));
    layout.dimensions.push_back(row_gap_dimension(stock, scale, layout.liner.right()));
    return layout;
}

StockGeometry stock_geometry(const Template& t)
{
    // Filled by position: the order must follow the fields of StockGeometry.
    return { t.columns, t.width, t.height, t.col_gap, t.side_margin, t.row_gap, t.fill_order,
        t.liner_width() };
}

StockDiagram::StockDiagram(std::shared_ptr<Template> t)
    : t(std::move(t))
{
    setMinimumHeight(132);
}

void StockDiagram::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(theme::PANEL));
    if (!t) return;
    const StockLayout layout = stock_layout(stock_geometry(*t), size());

    if (layout.drawable) {
        p.fillRect(layout.liner, QColor("#F4F1E8"));
        p.setPen(QPen(QColor("#CFC7B4"), 1));
        p.drawLine(layout.liner.topLeft(), layout.liner.bottomLeft());
        p.drawLine(layout.liner.topRight(), layout.liner.bottomRight());
        paint_labels(p, layout);
    }

    // Set after the labels, so their numbers keep the widget's own font while dimensions and
    // footer are small.
    QFont small = p.font();
    small.setPointSizeF(7.5);
    p.setFont(small);
    p.setPen(QPen(QColor(theme::ACCENT), 1));
    for (const StockDimension& dimension : layout.dimensions)
        paint_dimension(p, dimension);
    p.setPen(QPen(QColor(theme::MUTED), 1));
    p.drawText(layout.footer_box, Qt::AlignHCenter, layout.footer);
}

} // namespace orvanta
