#include "core/printing/mono.h"

#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

#ifdef __SSE2__
// The bits of every byte in the opposite order: the compare below yields the leftmost dot in the
// least significant bit.
constexpr std::array<unsigned char, 256> REVERSED_BITS = [] {
    std::array<unsigned char, 256> table {};
    for (unsigned value = 0; value < 256; ++value) {
        unsigned reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            reversed |= ((value >> bit) & 1u) << (7 - bit);
        table[value] = static_cast<unsigned char>(reversed);
    }
    return table;
}();

// Sixteen dots at a time: a dot is below the threshold when the smaller of it and threshold - 1
// is the dot itself. Returns how many whole bytes were written.
int pack_sixteens(const uchar* grey, int whole_bytes, int threshold, unsigned char* out)
{
    if (threshold < 1 || threshold > 255) return 0;
    const __m128i highest_white = _mm_set1_epi8(static_cast<char>(threshold - 1));
    int b = 0;
    for (; b + 2 <= whole_bytes; b += 2) {
        const __m128i dots = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + b * 8));
        const unsigned black = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(dots, highest_white), dots)));
        out[b] = REVERSED_BITS[black & 0xFFu];
        out[b + 1] = REVERSED_BITS[black >> 8];
    }
    return b;
}
#else
int pack_sixteens(const uchar*, int, int, unsigned char*)
{
    return 0;
}
#endif

void pack_line(const uchar* grey, int width_dots, int threshold, unsigned char* out)
{
    const int whole_bytes = width_dots / 8;
    for (int b = pack_sixteens(grey, whole_bytes, threshold, out); b < whole_bytes; ++b)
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
    // The width read once: the writes through out could alias the image's size for the compiler.
    const int width = grey.width();
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* in = grey.constScanLine(y);
        uchar* out = preview.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x] = int(in[x]) < threshold ? 0 : 255;
    }
    return preview;
}

} // namespace orvanta
