#pragma once
// A large batch laid out in liner rows a piece at a time: the rows compose_rows, prepare and
// pack_row make of the whole batch, while only the packed rows and the labels of a row still open
// are kept. Ten thousand label rasters held at once take gigabytes; their packed rows a tenth.
#include "core/printing/label_rows.h"

#include <cstdint>
#include <vector>

namespace orvanta {

class RowStream {
public:
    // `threads` 0 uses every core the process may use.
    explicit RowStream(const Template& t, int threads = 0);

    // The next labels of the batch, in order; their copies are expanded as compose_rows does.
    void add(LabelBatch labels);
    // The rows, the last one short when the labels do not fill it; the stream is empty after it.
    std::vector<PackedRow> finish();

    // Labels added so far, every copy counted.
    std::int64_t labels() const { return labels_; }

private:
    struct Cut; // the rows made of one piece: what each holds, and which merge into the one before
    void flush(bool last);

    const Template& t_;
    int threads_;
    std::size_t columns_;
    std::vector<LabelBatch> held_; // pieces whose labels the open row still needs
    std::vector<const QImage*> open_; // labels of rows not yet made, in order
    std::vector<qint64> last_key_; // the images of the last row made
    std::vector<PackedRow> rows_;
    std::int64_t labels_ = 0;
};

} // namespace orvanta
