#include "core/printing/row_stream.h"

#include "core/printing/pool_work.h"

#include <algorithm>

namespace orvanta {

RowStream::RowStream(const Template& t, int threads)
    : t_(t)
    , threads_(threads)
    , columns_(std::size_t(std::max(1, t.columns)))
{
}

void RowStream::add(LabelBatch labels)
{
    held_.push_back(std::move(labels));
    for (const LabelEntry& entry : held_.back()) {
        const int copies = std::max(1, entry.copies);
        open_.insert(open_.end(), std::size_t(copies), &entry.image);
        labels_ += copies;
    }
    flush(false);
}

std::vector<PackedRow> RowStream::finish()
{
    flush(true);
    held_.clear();
    last_key_.clear();
    return std::move(rows_);
}

void RowStream::flush(bool last)
{
    // The rows the open labels fill, each either a new row to paint or one more copy of the row
    // before it (the same images, as compose_rows merges them).
    const std::size_t whole = last ? open_.size() : open_.size() - open_.size() % columns_;
    struct Planned {
        std::size_t start;
        std::size_t size;
        std::size_t row; // index in rows_
    };
    std::vector<Planned> painted;
    for (std::size_t start = 0; start < whole; start += columns_) {
        const std::size_t size = std::min(columns_, whole - start);
        std::vector<qint64> key;
        key.reserve(size);
        for (std::size_t j = 0; j < size; ++j)
            key.push_back(open_[start + j]->cacheKey());
        if (!rows_.empty() && key == last_key_) {
            ++rows_.back().copies;
            continue;
        }
        rows_.push_back(PackedRow {});
        painted.push_back({ start, size, rows_.size() - 1 });
        last_key_ = std::move(key);
    }
    work_on_pool(painted.size(), threads_, [&](std::size_t i) {
        const Planned& plan = painted[i];
        const std::vector<const QImage*> chunk(open_.begin() + std::ptrdiff_t(plan.start),
            open_.begin() + std::ptrdiff_t(plan.start + plan.size));
        // The copies merged into the placeholder above stay with the row.
        rows_[plan.row] = pack_row(prepare(compose_row(t_, chunk), t_), rows_[plan.row].copies);
    });
    open_.erase(open_.begin(), open_.begin() + std::ptrdiff_t(whole));
    // Only the pieces that the labels still open point into are kept.
    if (open_.empty()) {
        held_.clear();
    } else {
        while (held_.size() > 1) {
            const LabelBatch& oldest = held_.front();
            const bool needed = std::any_of(open_.begin(), open_.end(), [&](const QImage* image) {
                return !oldest.empty() && image >= &oldest.front().image && image <= &oldest.back().image;
            });
            if (needed) break;
            held_.erase(held_.begin());
        }
    }
}

} // namespace orvanta
