#include "core/printing/batch_render.h"

#include "core/printing/pool_work.h"
#include "core/render/render.h"

#include <algorithm>

namespace orvanta {

std::vector<QImage> render_labels(const Template& t, const Project* project, std::vector<Context>& contexts,
    bool printing, const BatchProgress& progress, int threads)
{
    std::vector<QImage> labels(contexts.size());
    const bool finished = work_on_pool(
        contexts.size(), threads,
        [&](std::size_t i) { labels[i] = render_template_here(t, project, contexts[i], printing); }, progress);
    if (!finished) return {};
    return labels;
}

std::vector<PackedRow> render_packed_rows(const Template& t, const Project* project,
    std::vector<Context>& contexts, const BatchProgress& progress, int threads)
{
    const std::size_t columns = std::size_t(std::max(1, t.columns));
    const std::size_t row_count = (contexts.size() + columns - 1) / columns;
    std::vector<PackedRow> rows(row_count);
    const auto labels_of = [&](std::size_t r) { return std::min(columns, contexts.size() - r * columns); };
    const bool finished = work_on_pool(
        row_count, threads,
        [&](std::size_t r) {
            std::vector<QImage> labels;
            std::vector<const QImage*> chunk;
            labels.reserve(labels_of(r));
            for (std::size_t j = 0; j < labels_of(r); ++j)
                labels.push_back(render_template_here(t, project, contexts[r * columns + j], true));
            for (const QImage& label : labels)
                chunk.push_back(&label);
            rows[r] = pack_row(prepare(compose_row(t, chunk), t), 1);
        },
        progress, labels_of);
    if (!finished) return {};
    return rows;
}

} // namespace orvanta
