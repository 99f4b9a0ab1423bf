/*
 * Draws numbered test labels and lays them out as liner rows. calibration_geometry turns the
 * template's millimetres into dots, calibration_label paints from those figures, and
 * calibration_rows repeats that for every place in the rows. All positions are measured from the
 * label's edge in dots, so the marks scale with the resolution.
 */
#include "core/printing/calibration.h"

#include "core/model/number_text.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

// Ticks every whole millimetre short of the far edge, 2 mm long at every fifth, else 1 mm.
double tick_length(int millimetre, double k)
{
    return millimetre % 5 == 0 ? 2 * k : k;
}

void draw_rulers(QPainter& painter, const Template& t, const CalibrationGeometry& g)
{
    const int top_mm = int(std::trunc(double(t.width)));
    for (int n = 1; n <= top_mm - 1; ++n) {
        const double x = n * g.k;
        painter.drawLine(QPointF(x, g.inset), QPointF(x, g.inset + tick_length(n, g.k)));
    }
    const int left_mm = int(std::trunc(double(t.height)));
    for (int n = 1; n <= left_mm - 1; ++n) {
        const double y = n * g.k;
        painter.drawLine(QPointF(g.inset, y), QPointF(g.inset + tick_length(n, g.k), y));
    }
}

QFont label_font(int pixel_size, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    return font;
}

QString size_text(const Template& t)
{
    return QString::fromStdString(general_text(t.width)) + u'×'
        + QString::fromStdString(general_text(t.height));
}

} // namespace

CalibrationGeometry calibration_geometry(const Template& t)
{
    // At 8 dots a millimetre a 50 x 30 mm label gives 400 x 240 dots, inset 4, pen 2 and arm 28.8.
    // The number is min(52.8, 32) = 32 dots high and the size text 14. The lower limits keep pen
    // and fonts usable on tiny labels or at low resolution.
    CalibrationGeometry g {};
    g.k = dots_per_mm(t);
    g.width_dots = int(round_half_even(t.width * g.k));
    g.height_dots = int(round_half_even(t.height * g.k));
    g.inset = 0.5 * g.k;
    g.pen_dots = std::max(1, int(std::trunc(0.25 * g.k)));
    g.centre_x = g.width_dots / 2.0;
    g.centre_y = g.height_dots / 2.0;
    g.arm = 0.12 * std::min(g.width_dots, g.height_dots);
    g.number_px = std::max(8, int(std::trunc(std::min(0.22 * g.height_dots, 4 * g.k))));
    g.size_px = std::max(7, int(std::trunc(1.8 * g.k)));
    return g;
}

QImage calibration_label(const Template& t, int number)
{
    const CalibrationGeometry g = calibration_geometry(t);
    QImage image(g.width_dots, g.height_dots, QImage::Format_Grayscale8);
    image.fill(255u); // white as a raw grey byte

    QPainter painter(&image);
    painter.setPen(QPen(QColor(Qt::black), g.pen_dots));
    // The extra 1 makes the margins equal, as pixels count from 0: at 400 dots with inset 4 the
    // frame runs from 4 to 395, leaving four pixels on either side.
    painter.drawRect(
        QRectF(g.inset, g.inset, g.width_dots - 2 * g.inset - 1, g.height_dots - 2 * g.inset - 1));
    painter.drawLine(QPointF(g.centre_x - g.arm, g.centre_y), QPointF(g.centre_x + g.arm, g.centre_y));
    painter.drawLine(QPointF(g.centre_x, g.centre_y - g.arm), QPointF(g.centre_x, g.centre_y + g.arm));
    draw_rulers(painter, t, g);

    painter.setFont(label_font(g.number_px, true));
    // The box starts just below the cross's centre and ends at the label's bottom edge.
    painter.drawText(QRectF(0, g.centre_y + 0.3 * g.arm, g.width_dots, g.height_dots / 2.0 - 0.3 * g.arm),
        Qt::AlignCenter, QStringLiteral("#") + QString::number(number));

    painter.setFont(label_font(g.size_px, false));
    // Starts 2.2 mm below the frame line, clear of the longest ruler ticks at 2 mm.
    painter.drawText(QRectF(0, g.inset + 2.2 * g.k, g.width_dots - 2.5 * g.k, 2.5 * g.k),
        Qt::AlignRight | Qt::AlignVCenter, size_text(t));
    painter.end();
    return image;
}

std::vector<PrintRow> calibration_rows(const Template& t, int n_rows)
{
    // A column count below 1 is taken as 1, so each row has at least one label.
    const int columns = std::max(1, t.columns);
    LabelBatch batch;
    // Numbering starts at 1 and runs on from row to row: with 3 columns the second row begins at
    // 4. A row count of 0 or less leaves the batch empty.
    for (int i = 0; i < n_rows * columns; ++i)
        batch.push_back(LabelEntry { calibration_label(t, i + 1), 1 });
    return compose_rows(t, batch);
}

} // namespace orvanta
