#pragma once
// Lines and rectangles: frames, separators and filled boxes, drawn in whole-dot stroke widths.
#include "core/model/model.h"

#include <QRectF>

class QPainter;

namespace orvanta {

// The stroke width in whole dots: stroke_mm * k rounded halves to even, at least one dot.
int stroke_dots(double stroke_mm, double k);

// A "line" as a band stroke_dots thick along the longer side of the box, any other type as a
// rectangle whose outer stroke edge lies on the box. Leaves the painter state as it found it.
void draw_shape(QPainter& p, const Element& el, const QRectF& r, double k);

} // namespace orvanta
