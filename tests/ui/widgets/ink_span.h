#pragma once
// Where text and marks actually stand in a grabbed widget: the first and last pixel columns that
// hold ink (a pixel clearly darker than the light background around it).
#include <QImage>
#include <QRect>

namespace orvanta::testing {

struct InkSpan {
    int first = -1; // -1 when the area holds no ink
    int last = -1;
    int width() const { return first < 0 ? 0 : last - first + 1; }
};

inline InkSpan ink_span(const QImage& image, QRect area = QRect(), int darker_than = 160)
{
    if (area.isNull()) area = image.rect();
    area = area.intersected(image.rect());
    InkSpan span;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < darker_than) {
                if (span.first < 0) span.first = x;
                span.last = x;
                break;
            }
    return span;
}

} // namespace orvanta::testing
