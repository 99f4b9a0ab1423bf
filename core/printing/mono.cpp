#include "core/printing/mono.h"

namespace orvanta {

namespace {

QImage as_grayscale(const QImage& img)
{
    if (img.format() == QImage::Format_Grayscale8) return img;
    return img.convertToFormat(QImage::Format_Grayscale8);
}

// Eight dots to one byte, leftmost dot in the most significant bit. Kept branch-free so the
// compiler can vectorise the loop over a scan line.
inline unsigned char pack_eight(const uchar* grey, int threshold)
{
    unsigned bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 1) | unsigned(int(grey[i]) < threshold);
    return static_cast<unsigned char>(bits);
}

void pack_line(const uchar* grey, int width_dots, int threshold, unsigned char* out)
{
    const int whole_bytes = width_dots / 8;
    for (int b = 0; b < whole_bytes; ++b)
        out[b] = pack_eight(grey + b * 8, threshold);
    const int rest = width_dots % 8;
    if (rest == 0) return;
    unsigned bits = 0;
    for (int i = 0; i < rest; ++i)
        bits |= unsigned(int(grey[whole_bytes * 8 + i]) < threshold) << (7 - i);
    out[whole_bytes] = static_cast<unsigned char>(bits);
}

} // namespace

MonoRows to_mono_rows(const QImage& img, int threshold)
{
    const QImage grey = as_grayscale(img);
    MonoRows mono;
    mono.bytes_per_row = (grey.width() + 7) / 8;
    mono.dot_rows = grey.height();
    mono.bits = QByteArray(
        qsizetype(mono.bytes_per_row) * mono.dot_rows, Qt::Uninitialized); // every byte is written
    auto* out = reinterpret_cast<unsigned char*>(mono.bits.data());
    for (int y = 0; y < mono.dot_rows; ++y)
        pack_line(grey.constScanLine(y), grey.width(), threshold, out + qsizetype(y) * mono.bytes_per_row);
    return mono;
}

QImage mono_preview(const QImage& img, int threshold)
{
    const QImage grey = as_grayscale(img);
    QImage preview(grey.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* in = grey.constScanLine(y);
        uchar* out = preview.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            out[x] = int(in[x]) < threshold ? 0 : 255;
    }
    return preview;
}

} // namespace orvanta
