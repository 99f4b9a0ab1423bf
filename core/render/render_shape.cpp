/*
 * Paints lines as one solid filled band and other shapes as a stroked, optionally filled
 * rectangle, both with the same whole-dot stroke width. The painter's state is saved around the
 * drawing, so pen, brush and antialiasing changes stay local.
 */
#include "core/render/render_shape.h"

#include "core/render/render.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

// The band's near edge is truncated toward zero, so a box about the origin with an odd stroke
// spans -1 to 2 rather than -2 to 1.
QRectF line_band(const QRectF& r, int sw)
{
    // A square box counts as horizontal. In a box 100 wide and 8 high, a stroke of 3 starts at 4 -
    // 1.5 = 2.5, truncated to 2, and covers 2 to 5.
    if (r.width() >= r.height())
        return QRectF(r.left(), std::trunc(r.center().y() - sw / 2.0), r.width(), sw);
    return QRectF(std::trunc(r.center().x() - sw / 2.0), r.top(), sw, r.height());
}

void draw_frame(QPainter& p, const Element& el, const QRectF& r, double k, int sw)
{
    // A pen straddles its path, so the path moves in by half a stroke: with 3 dots, a box from 0
    // to 100 is traced from 1.5 to 98.5 and inked from 0 to 100.
    const double half = sw / 2.0;
    const QRectF inner = r.adjusted(half, half, -half, -half);
    p.setPen(QPen(BLACK, sw, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(el.filled ? QBrush(BLACK) : QBrush(Qt::NoBrush));
    const double radius_dots = el.radius * k;
    if (radius_dots > 0)
        p.drawRoundedRect(inner, radius_dots, radius_dots);
    else
        p.drawRect(inner);
}

} // namespace

int stroke_dots(double stroke_mm, double k)
{
    // At 8 dots per millimetre, 0.3 mm gives 2.4 and so 2 dots, while 0.05 mm rounds to 0 and is
    // raised to 1.
    return std::max(1, rounded_dots(stroke_mm * k));
}

void draw_shape(QPainter& p, const Element& el, const QRectF& r, double k)
{
    const int sw = stroke_dots(el.stroke, k);
    p.save();
    // Only rounded corners need smoothing; square shapes keep hard edges without grey dots.
    p.setRenderHint(QPainter::Antialiasing, el.radius > 0);
    if (el.type == QLatin1String("line"))
        p.fillRect(line_band(r, sw), BLACK);
    else
        draw_frame(p, el, r, k, sw);
    p.restore();
}

} // namespace orvanta
