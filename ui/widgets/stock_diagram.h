#pragma once
// The label stock of a template drawn to scale: the liner, the first row of labels numbered in fill
// order, the top of the next row, dimension lines and the total row width.
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

namespace orvanta {

struct Template;

// What the diagram reads of a template, in millimetres.
struct StockGeometry {
    int columns = 1;
    double width_mm = 50;
    double height_mm = 30;
    double col_gap_mm = 3;
    double side_margin_mm = 0;
    double row_gap_mm = 3;
    QString fill_order = "rtl";
    double liner_width_mm = 50;
};

struct StockLabel {
    QRectF rect;
    int row = 0;
    int number = 0; // fill-order number in the first row, 0 in the second
    bool first = false; // the label that is filled first: outlined in the accent colour
};

// A dimension line with a tick at each end and its text box above (or beside) it.
struct StockDimension {
    QLineF line;
    QLineF tick_start;
    QLineF tick_end;
    QRectF text_box;
    Qt::Alignment text_align;
    QString text;
};

struct StockLayout {
    // False when the stock has no positive size or the widget no room for it: only the panel and the
    // footer are painted then.
    bool drawable = false;
    double scale = 0; // pixels per millimetre
    QRectF liner;
    std::vector<StockLabel> labels;
    std::vector<StockDimension> dimensions; // label width, column gap, side margin, row gap (those drawn)
    QRectF footer_box;
    QString footer;
};

// The whole drawing for a widget of `widget_px` logical pixels; no painting.
StockLayout stock_layout(const StockGeometry& stock, QSizeF widget_px);

StockGeometry stock_geometry(const Template& t);

// Reads the owner's template at every paint and never changes it; the owner calls update() after
// editing the stock.
class StockDiagram : public QWidget {
    Q_OBJECT
public:
    explicit StockDiagram(std::shared_ptr<Template> t);

    // The owner may point a kept diagram at another template (then update() it).
    std::shared_ptr<Template> t;

protected:
    void paintEvent(QPaintEvent* e) override;
};

} // namespace orvanta
