/*
 * Lays a job out in two passes: the first asks piece_of for each row in order and adds up where
 * that row starts, the second fills all rows on the pool into a buffer of exactly the summed size.
 */
#include "core/printing/job_pieces.h"

#include "core/printing/pool_work.h"

#include <cstring>

namespace orvanta {

QByteArray assemble_job(const QByteArray& head, const std::vector<PackedRow>& rows,
    const std::function<JobPiece(const PackedRow&)>& piece_of,
    const std::function<void(const PackedRow&, char* at)>& write_bitmap)
{
    std::vector<JobPiece> pieces;
    std::vector<qsizetype> starts;
    pieces.reserve(rows.size());
    starts.reserve(rows.size());
    qsizetype size = head.size();
    for (const PackedRow& row : rows) {
        pieces.push_back(piece_of(row));
        starts.push_back(size);
        const JobPiece& piece = pieces.back();
        size += piece.before.size() + piece.bitmap_bytes + piece.after.size();
    }
    QByteArray job(size, Qt::Uninitialized); // every byte is written below
    std::memcpy(job.data(), head.constData(), size_t(head.size()));
    // Taken once before the workers start, since data() on a non-const QByteArray may detach.
    char* const out = job.data();
    // Each row writes only its own byte range, so no lock is needed; write_bitmap must cope with
    // concurrent calls and fill exactly bitmap_bytes.
    work_on_pool(rows.size(), 0, [&](std::size_t i) {
        const JobPiece& piece = pieces[i];
        char* at = out + starts[i];
        std::memcpy(at, piece.before.constData(), size_t(piece.before.size()));
        at += piece.before.size();
        write_bitmap(rows[i], at);
        at += piece.bitmap_bytes;
        std::memcpy(at, piece.after.constData(), size_t(piece.after.size()));
    });
    return job;
}

} // namespace orvanta
