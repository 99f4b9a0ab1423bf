#pragma once
// The raw jobs laid out in one buffer: each row's commands around its bitmap, the bitmaps written
// in place on every core, so a long roll is encoded as fast as its rows are packed.
#include "core/printing/label_rows.h"

#include <QByteArray>
#include <functional>

namespace orvanta {

// One row of a job: the commands before its bitmap, the bitmap's size in bytes, the commands after.
struct JobPiece {
    QByteArray before;
    qsizetype bitmap_bytes = 0;
    QByteArray after;
};

// head, then for every row its piece with write_bitmap(row, at) filling bitmap_bytes bytes at `at`.
QByteArray assemble_job(const QByteArray& head, const std::vector<PackedRow>& rows,
    const std::function<JobPiece(const PackedRow&)>& piece_of,
    const std::function<void(const PackedRow&, char* at)>& write_bitmap);

} // namespace orvanta
