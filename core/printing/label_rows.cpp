#include "core/printing/label_rows.h"

#include "core/model/number_text.h"
#include "core/printing/pool_work.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvanta {

namespace {

int whole_dots(double value)
{
    return int(round_half_even(value));
}

// Identity of the images in one row. QImage copies share their data and key, so all repetitions
// of one batch entry agree, while every separately made image has a key of its own.
using RowKey = std::vector<qint64>;

RowKey row_key(const std::vector<const QImage*>& chunk)
{
    RowKey key;
    key.reserve(chunk.size());
    for (const QImage* image : chunk)
        key.push_back(image->cacheKey());
    return key;
}

// White as a raw grey byte: filling with a colour would go through a painter.
QImage white_image(int width_dots, int height_dots)
{
    QImage image(width_dots, height_dots, QImage::Format_Grayscale8);
    image.fill(255u);
    return image;
}

// A grayscale label drawn unscaled onto a grayscale row is a plain copy of its dots, cut off at
// the row's edges; copying the scan lines gives those dots without a painter.
void copy_label(QImage& row, const QImage& label, int x_dots)
{
    const int first = std::max(0, -x_dots);
    const int last = std::min(label.width(), row.width() - x_dots);
    if (first >= last) return;
    const int height = std::min(label.height(), row.height());
    for (int y = 0; y < height; ++y)
        std::memcpy(row.scanLine(y) + x_dots + first, label.constScanLine(y) + first, size_t(last - first));
}

QImage paint_row(const Template& t, const std::vector<const QImage*>& chunk, int width_dots, int height_dots)
{
    const double k = dots_per_mm(t);
    QImage row = white_image(width_dots, height_dots);
    const bool all_grey = std::all_of(chunk.begin(), chunk.end(),
        [](const QImage* label) { return label->format() == QImage::Format_Grayscale8; });
    if (all_grey) {
        for (size_t j = 0; j < chunk.size(); ++j)
            copy_label(row, *chunk[j], whole_dots(t.column_x(int(j)) * k));
        return row;
    }
    // Any other raster is blended the way a painter draws it.
    QPainter painter(&row);
    for (size_t j = 0; j < chunk.size(); ++j)
        painter.drawImage(QPoint(whole_dots(t.column_x(int(j)) * k), 0), *chunk[j]);
    painter.end();
    return row;
}

// The same dots as painting the image shifted onto white, without a second image: rows are
// moved in the order that never overwrites a row still to be read.
void shift_in_place(QImage& img, QPoint shift)
{
    const int width = img.width();
    const int height = img.height();
    auto move_row = [&](int to_y) {
        uchar* dest = img.scanLine(to_y);
        const int from_y = to_y - shift.y();
        if (from_y < 0 || from_y >= height || std::abs(shift.x()) >= width) {
            std::memset(dest, 255, size_t(width));
            return;
        }
        const uchar* src = img.constScanLine(from_y);
        if (shift.x() >= 0) {
            std::memmove(dest + shift.x(), src, size_t(width - shift.x()));
            std::memset(dest, 255, size_t(shift.x()));
        } else {
            std::memmove(dest, src - shift.x(), size_t(width + shift.x()));
            std::memset(dest + width + shift.x(), 255, size_t(-shift.x()));
        }
    };
    if (shift.y() > 0)
        for (int y = height - 1; y >= 0; --y)
            move_row(y);
    else
        for (int y = 0; y < height; ++y)
            move_row(y);
}

} // namespace

double dots_per_mm(const Template& t)
{
    return t.dpi / 25.4;
}

QSize row_size(const Template& t)
{
    const double k = dots_per_mm(t);
    return QSize(whole_dots(t.liner_width() * k), whole_dots(t.height * k));
}

QImage compose_row(const Template& t, const std::vector<const QImage*>& labels)
{
    const QSize size = row_size(t);
    return paint_row(t, labels, size.width(), size.height());
}

PackedRow pack_row(const QImage& row, int copies)
{
    return PackedRow { row.width(), to_mono_rows(row), copies };
}

std::vector<PackedRow> pack_rows(const std::vector<PrintRow>& rows, int threads)
{
    std::vector<PackedRow> packed(rows.size());
    work_on_pool(rows.size(), threads, [&](std::size_t i) { packed[i] = pack_row(rows[i].image, rows[i].copies); });
    return packed;
}

std::vector<PrintRow> compose_rows(const Template& t, const LabelBatch& labels)
{
    std::vector<const QImage*> sequence;
    for (const LabelEntry& entry : labels)
        sequence.insert(sequence.end(), size_t(std::max(1, entry.copies)), &entry.image);

    const size_t columns = size_t(std::max(1, t.columns));
    const double k = dots_per_mm(t);
    const int width_dots = whole_dots(t.liner_width() * k);
    const int height_dots = whole_dots(t.height * k);

    std::vector<PrintRow> rows;
    RowKey last_key;
    for (size_t start = 0; start < sequence.size(); start += columns) {
        const std::vector<const QImage*> chunk(
            sequence.begin() + start, sequence.begin() + std::min(sequence.size(), start + columns));
        RowKey key = row_key(chunk);
        if (!rows.empty() && key == last_key) {
            ++rows.back().copies;
            continue;
        }
        rows.push_back(PrintRow { paint_row(t, chunk, width_dots, height_dots), 1 });
        last_key = std::move(key);
    }
    return rows;
}

QImage prepare(QImage img, const Template& t)
{
    if (t.rotate180) img = img.transformed(QTransform().rotate(180));
    if (t.offset_x == 0 && t.offset_y == 0) return img;

    const double k = dots_per_mm(t);
    const QPoint shift(whole_dots(t.offset_x * k), whole_dots(t.offset_y * k));
    if (img.format() == QImage::Format_Grayscale8 && img.isDetached()) {
        shift_in_place(img, shift);
        return img;
    }
    QImage shifted = white_image(img.width(), img.height());
    QPainter painter(&shifted);
    painter.drawImage(shift, img);
    painter.end();
    return shifted;
}

} // namespace orvanta
