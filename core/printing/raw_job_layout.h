#pragma once
// The raw jobs laid out in one buffer: each row's commands around its bitmap, the bitmaps written
// in place on every core, so a long roll is encoded as fast as its rows are packed.
#include "core/printing/label_rows.h"

#include <QByteArray>
#include <functional>

namespace orvanta {

// What a row's commands depend on.
struct RowShape {
    int width_dots = 0;
    int bytes_per_row = 0;
    int dot_rows = 0;
    int copies = 1;
};

RowShape shape_of(const PackedRow& row);

// One row of a job: the commands before its bitmap, the bitmap's size in bytes, the commands after.
// The bitmap's bytes are all that write_bitmap writes, commands between parts of it included.
struct JobPiece {
    QByteArray before;
    qsizetype bitmap_bytes = 0;
    QByteArray after;
};

// How one printer language lays out a job: its head once, then a piece for every row, the
// bitmap written from the packed dots.
struct JobLayout {
    QByteArray head;
    std::function<JobPiece(const RowShape&)> piece_of;
    std::function<void(const MonoRows& mono, char* at)> write_bitmap;
};

// A job's bytes with room for every row's bitmap, and where each bitmap goes; bitmaps are
// written into the job afterwards, each row by whichever thread has it.
struct JobFrame {
    QByteArray job;
    std::vector<qsizetype> bitmap_at;
};
JobFrame frame_job(const JobLayout& layout, const std::vector<RowShape>& rows);

// The whole job of the rows, the bitmaps written on every core.
QByteArray assemble_job(const JobLayout& layout, const std::vector<PackedRow>& rows);

// The same of grayscale rows, each packed by the thread that writes it, so the packed rows are
// never all held at once.
QByteArray assemble_job(const JobLayout& layout, const std::vector<PrintRow>& rows);

} // namespace orvanta
