/*
 * Turns the rows of a batch into label images with their copies, giving each row a counter value
 * from its position. render_batch does this one row after another on the calling thread;
 * render_batch_on_cores prepares all contexts first and leaves the drawing to render_labels.
 * check_rows only collects the problems of the rows and draws nothing.
 */
#include "core/printjob/batch.h"

#include "core/datasource/datasource.h"
#include "core/model/model.h"
#include "core/printjob/job_texts.h"
#include "core/printjob/row_checks.h"
#include "core/render/render.h"
#include "core/tokens/tokens.h"

#include <limits>

namespace orvanta {

// Gives start + step * k, held at the ends of the 64-bit range instead of wrapping: 100, 5 and 3
// give 115.
std::int64_t batch_counter(std::int64_t start, std::int64_t step, std::int64_t k)
{
    using limits = std::numeric_limits<std::int64_t>;
    std::int64_t offset = 0;
    std::int64_t counter = 0;
    // The sign the product would have, needed because an overflowed offset no longer shows it.
    const bool up = (step >= 0) == (k >= 0);
    if (__builtin_mul_overflow(step, k, &offset)) return up ? limits::max() : limits::min();
    // A sum overflows only when both parts have the same sign, so the offset's sign tells which
    // end was passed.
    if (__builtin_add_overflow(start, offset, &counter)) return offset > 0 ? limits::max() : limits::min();
    return counter;
}

QStringList check_rows(const Template& t, const std::vector<BatchRow>& rows)
{
    QStringList lines;
    for (const BatchRow& row : rows) {
        const QStringList problems = row_issues(t, row.record);
        if (!problems.isEmpty()) lines << issue_line(display(row.record.get(ROW_KEY)), problems);
    }
    return lines;
}

QImage render_row(const Template& t, const Project* project, const Record& record, std::int64_t counter,
    const QDateTime& now)
{
    Context ctx(record, counter, now);
    return render_template(t, project, ctx, true);
}

LabelBatch render_batch(
    const Template& t, const Project* project, const std::vector<BatchRow>& rows, const QDateTime& now)
{
    LabelBatch labels;
    labels.reserve(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        // k counts rows, not copies: with start 1 and step 1, rows of 3 and 2 copies get counters
        // 1 and 2, and all copies of a row share one image.
        const std::int64_t counter = batch_counter(t.counter_start, t.counter_step, std::int64_t(k));
        labels.push_back({ render_row(t, project, rows[k].record, counter, now), rows[k].copies });
    }
    return labels;
}

LabelBatch render_batch_on_cores(const Template& t, const Project* project, const std::vector<BatchRow>& rows,
    const QDateTime& now, const BatchProgress& progress, int threads)
{
    std::vector<Context> contexts;
    contexts.reserve(rows.size());
    for (size_t k = 0; k < rows.size(); ++k)
        contexts.emplace_back(
            rows[k].record, batch_counter(t.counter_start, t.counter_step, std::int64_t(k)), now);
    std::vector<QImage> images = render_labels(t, project, contexts, true, progress, threads);
    LabelBatch labels;
    if (images.empty()) return labels; // cancelled
    labels.reserve(rows.size());
    // Image k is paired with row k, so render_labels must return one image per context, in the
    // same order.
    for (size_t k = 0; k < rows.size(); ++k)
        labels.push_back({ std::move(images[k]), rows[k].copies });
    return labels;
}

} // namespace orvanta
