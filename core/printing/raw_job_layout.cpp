/*
 * Builds a raw job in two phases, so that threads can fill it without locks. frame_job first asks
 * the layout for every row's piece, allocates the exact total, copies the commands in and notes
 * where each bitmap belongs. assemble_job then lets the pool write the bitmaps into those gaps,
 * from packed rows or from images packed on the way.
 */
#include "core/printing/raw_job_layout.h"

#include "core/printing/pool_work.h"

#include <algorithm>
#include <cstring>

namespace orvanta {

RowShape shape_of(const PackedRow& row)
{
    return RowShape { row.width_dots, row.mono.bytes_per_row, row.mono.dot_rows, row.copies };
}

JobFrame frame_job(const JobLayout& layout, const std::vector<RowShape>& rows)
{
    std::vector<JobPiece> pieces;
    pieces.reserve(rows.size());
    // With a head of 10 bytes and two rows of 5 + 100 + 2, the size is 10 + 2 * 107 = 224 and the
    // bitmaps start at 15 and 122.
    qsizetype size = layout.head.size();
    for (const RowShape& row : rows) {
        pieces.push_back(layout.piece_of(row));
        size += pieces.back().before.size() + pieces.back().bitmap_bytes + pieces.back().after.size();
    }
    JobFrame frame { QByteArray(size, Qt::Uninitialized), {} }; // the bitmaps are written by the caller
    frame.bitmap_at.reserve(rows.size());
    char* const out = frame.job.data();
    qsizetype at = 0;
    const auto put = [&](const QByteArray& text) {
        std::memcpy(out + at, text.constData(), size_t(text.size()));
        at += text.size();
    };
    put(layout.head);
    for (const JobPiece& piece : pieces) {
        put(piece.before);
        frame.bitmap_at.push_back(at);
        at += piece.bitmap_bytes;
        put(piece.after);
    }
    return frame;
}

QByteArray assemble_job(const JobLayout& layout, const std::vector<PackedRow>& rows)
{
    std::vector<RowShape> shapes;
    shapes.reserve(rows.size());
    for (const PackedRow& row : rows)
        shapes.push_back(shape_of(row));
    JobFrame frame = frame_job(layout, shapes);
    char* const out = frame.job.data();
    // The gaps do not overlap, so no lock is needed. write_bitmap must fill exactly the
    // bitmap_bytes its piece announced: fewer leave uninitialised bytes in the job, more overwrite
    // the commands that follow.
    work_on_pool(rows.size(), 0, [&](std::size_t i) { layout.write_bitmap(rows[i].mono, out + frame.bitmap_at[i]); });
    return std::move(frame.job);
}

QByteArray assemble_job(const JobLayout& layout, const std::vector<PrintRow>& rows)
{
    std::vector<RowShape> shapes;
    shapes.reserve(rows.size());
    for (const PrintRow& row : rows) {
        const int width = std::max(0, row.image.width());
        // Rounds up to whole bytes: 812 dots need 819 / 8 = 102. The frame is sized from this
        // before any row is packed, so it must agree with what to_mono_rows yields.
        shapes.push_back(RowShape { width, (width + 7) / 8, std::max(0, row.image.height()), row.copies });
    }
    JobFrame frame = frame_job(layout, shapes);
    char* const out = frame.job.data();
    work_on_pool(rows.size(), 0,
        [&](std::size_t i) { layout.write_bitmap(to_mono_rows(rows[i].image), out + frame.bitmap_at[i]); });
    return std::move(frame.job);
}

} // namespace orvanta
