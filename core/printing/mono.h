#pragma once
// One bit per dot: what a thermal printer makes of a grayscale label. The raw jobs and every
// on-screen thermal preview use the same rule, so the screen shows exactly the dots that print.
#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

namespace orvanta {

// A grey value below this prints black.
inline constexpr int BLACK_THRESHOLD = 150;

// An image packed one bit per dot, top dot row first. Within a byte the most significant bit is
// the leftmost dot, a set bit is black, and the filler bits past the image width are 0.
struct MonoRows {
    int bytes_per_row = 0;
    int dot_rows = 0;
    QByteArray bits; // dot_rows rows of bytes_per_row bytes each, one after the other

    QByteArrayView row(int y) const
    {
        return QByteArrayView(bits.constData() + qsizetype(y) * bytes_per_row, bytes_per_row);
    }
};

// Dots whose grey value (after conversion to 8-bit grayscale) is below threshold are black.
MonoRows to_mono_rows(const QImage& img, int threshold = BLACK_THRESHOLD);

// A new 8-bit grayscale image of the same size holding only 0 (black) and 255 (white).
QImage mono_preview(const QImage& img, int threshold = BLACK_THRESHOLD);

} // namespace orvanta
