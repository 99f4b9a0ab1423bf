#pragma once
// Labels laid out in liner rows. A printer on multi-column stock prints whole rows, so every print
// first places its labels side by side at the stock's column positions; consecutive rows that
// would print the same become one row with more copies.
#include "core/model/model.h"
#include "core/printing/mono.h"

#include <QImage>
#include <vector>

namespace orvanta {

// One label to print: its raster (8-bit grayscale at the template's resolution) and how many times.
struct LabelEntry {
    QImage image;
    int copies = 1; // below 1 prints once
};

// What a print starts from; the caller keeps the images.
using LabelBatch = std::vector<LabelEntry>;

// One liner row: liner width by one label height in dots, printed `copies` times in a row.
struct PrintRow {
    QImage image; // Format_Grayscale8, 0 black, 255 white
    int copies = 1;
};

// One liner row as a raw job sends it: its width in dots, its dots packed one bit each, printed
// `copies` times in a row.
struct PackedRow {
    int width_dots = 0;
    MonoRows mono;
    int copies = 1;
};

// Printer dots per millimetre of the template's resolution (unrounded).
double dots_per_mm(const Template& t);

// Cuts the batch, every copy expanded, into rows of max(1, columns) labels in fill order.
// A row whose labels are the very same images as the row before it is not painted again; the
// previous row's copies grow instead. Images made separately never merge, even with equal dots.
std::vector<PrintRow> compose_rows(const Template& t, const LabelBatch& labels);

// The size in dots of every row of the template: liner width by label height.
QSize row_size(const Template& t);

// One row of labels placed side by side at the column positions, as compose_rows paints each row.
QImage compose_row(const Template& t, const std::vector<const QImage*>& labels);

// The row packed one bit a dot, as the raw jobs print it.
PackedRow pack_row(const QImage& row, int copies);

// Every row packed, on `threads` threads (0: every core the process may use), in order.
std::vector<PackedRow> pack_rows(const std::vector<PrintRow>& rows, int threads = 0);

// The row as it is sent: turned by 180 degrees when the template asks, then shifted by its
// offsets. With neither, the very image passed in comes back. The caller's image never changes;
// an image handed over with std::move and shared with nobody is shifted in place.
QImage prepare(QImage img, const Template& t);

} // namespace orvanta
