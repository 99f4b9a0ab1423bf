/*
 * Renders the labels of a print in parallel, as images, as packed rows or directly into the bytes
 * of a raw job. All three size their result first and hand work_on_pool a task that writes only
 * the slot of its own index, so the results need no lock and keep their order. The two row forms
 * share RowCut, which assigns contexts to rows, and packed_row, which makes one row.
 */
#include "core/printing/batch_render.h"

#include "core/printing/pool_work.h"
#include "core/render/render.h"

#include <algorithm>
#include <stdexcept>

namespace orvanta {

std::vector<QImage> render_labels(const Template& t, const Project* project, std::vector<Context>& contexts,
    bool printing, const BatchProgress& progress, int threads)
{
    std::vector<QImage> labels(contexts.size());
    // Task i touches only labels[i] and contexts[i], so each context must be a separate object.
    const bool finished = work_on_pool(
        contexts.size(), threads,
        [&](std::size_t i) { labels[i] = render_template_here(t, project, contexts[i], printing); }, progress);
    if (!finished) return {};
    return labels;
}

namespace {

// A print of one label a context cut into rows of the template's columns, the last one short.
struct RowCut {
    // At least one column, which keeps the division valid. Rounding up gives the short last row: 7
    // labels in 3 columns make (7 + 2) / 3 = 3 rows.
    RowCut(const Template& t, std::size_t labels)
        : columns(std::size_t(std::max(1, t.columns)))
        , label_count(labels)
        , rows((labels + columns - 1) / columns)
    {
    }

    // `row` must be below `rows`, or the unsigned subtraction wraps. For 7 labels in 3 columns,
    // row 2 has 7 - 6 = 1.
    std::size_t labels_of(std::size_t row) const { return std::min(columns, label_count - row * columns); }

    // Members are initialised in this order, and `rows` is computed from `columns`, so `columns`
    // must stay before it.
    std::size_t columns;
    std::size_t label_count;
    std::size_t rows;
};

// Row r rendered, laid out, turned, shifted and packed.
PackedRow packed_row(const Template& t, const Project* project, std::vector<Context>& contexts, const RowCut& cut,
    std::size_t r)
{
    std::vector<QImage> labels;
    std::vector<const QImage*> chunk;
    labels.reserve(cut.labels_of(r));
    for (std::size_t j = 0; j < cut.labels_of(r); ++j)
        labels.push_back(render_template_here(t, project, contexts[r * cut.columns + j], true));
    // Addresses are taken once `labels` is complete, so no later growth can move the images.
    for (const QImage& label : labels)
        chunk.push_back(&label);
    return pack_row(prepare(compose_row(t, chunk), t), 1);
}

} // namespace

std::vector<PackedRow> render_packed_rows(const Template& t, const Project* project,
    std::vector<Context>& contexts, const BatchProgress& progress, int threads)
{
    const RowCut cut(t, contexts.size());
    std::vector<PackedRow> rows(cut.rows);
    const bool finished = work_on_pool(
        cut.rows, threads, [&](std::size_t r) { rows[r] = packed_row(t, project, contexts, cut, r); }, progress,
        [&](std::size_t r) { return cut.labels_of(r); });
    if (!finished) return {};
    return rows;
}

QByteArray render_raw_job(const Template& t, const Project* project, std::vector<Context>& contexts,
    const JobLayout& layout, const BatchProgress& progress, int threads)
{
    const RowCut cut(t, contexts.size());
    // Every row has the template's row size, so the whole job is laid out before any is rendered.
    const QSize size = row_size(t);
    // Bytes a row are rounded up to whole ones: 812 dots take 102.
    const RowShape shape { size.width(), (size.width() + 7) / 8, size.height(), 1 };
    JobFrame frame = frame_job(layout, std::vector<RowShape>(cut.rows, shape));
    // Fetched once before the threads start; they write through this pointer and never call
    // data(), which may detach the array.
    char* const out = frame.job.data();
    const bool finished = work_on_pool(
        cut.rows, threads,
        [&](std::size_t r) {
            const PackedRow row = packed_row(t, project, contexts, cut, r);
            const RowShape got = shape_of(row);
            // Checked before the write, since the space at bitmap_at[r] was laid out for `shape`
            // and a larger bitmap would run into the bytes after it.
            if (got.width_dots != shape.width_dots || got.bytes_per_row != shape.bytes_per_row
                || got.dot_rows != shape.dot_rows)
                throw std::logic_error("a row came out of another size than the template's rows");
            layout.write_bitmap(row.mono, out + frame.bitmap_at[r]);
        },
        progress, [&](std::size_t r) { return cut.labels_of(r); });
    if (!finished) return {};
    return std::move(frame.job);
}

} // namespace orvanta
