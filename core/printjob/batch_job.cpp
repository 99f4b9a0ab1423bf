/*
 * Renders an order's labels and hands them to the print system on one worker thread, started by
 * the constructor. The worker takes the raw path, which keeps packed rows piece by piece, or the
 * driver path, which keeps whole images, and then tries to move stage_ from rendering to sending.
 * cancel() tries to move the same stage to cancelled from the caller's thread, so one atomic
 * exchange decides whether the hand-over begins. The results are plain members written by the
 * worker, so wait() has to come before reading them.
 */
#include "core/printjob/batch_job.h"

#include "core/printing/row_stream.h"
#include "platform/print_error.h"

#include <algorithm>

namespace orvanta {

// path_ and now_ are computed from order_, not from the moved-from parameter, which relies on
// order_ being declared before them.
BatchJob::BatchJob(
    Order order, std::function<void()> changed, std::function<void(const std::atomic<bool>&)> after_label)
    : order_(std::move(order))
    , path_(order_.route.isEmpty() ? effective_mode(*order_.t) : order_.route)
    , now_(read_clock(order_.clock))
    , changed_(std::move(changed))
    , after_label_(std::move(after_label))
{
    // Set before the thread starts, so the worker sees it without a lock.
    watch_.stall_ms = order_.stall_ms;
    worker_ = std::thread([this] { run(); });
}

BatchJob::~BatchJob()
{
    cancel();
    wait();
}

bool BatchJob::cancel()
{
    // Raised before the stage is tried, so a hand-over that begins at this very moment already
    // finds the request.
    watch_.cancelling.store(true);
    Stage expected = Stage::rendering;
    // A failed exchange leaves the actual stage in expected, so a repeated cancel still gives true
    // while the stage is cancelled.
    const bool stopped = stage_.compare_exchange_strong(expected, Stage::cancelled);
    if (stopped) cancelling_.store(true);
    return stopped || expected == Stage::cancelled;
}

void BatchJob::wait()
{
    if (worker_.joinable()) worker_.join();
}

void BatchJob::render_driver_labels()
{
    // A false from the callback stops the painters; run() learns of the cancel from stage_, not
    // from an empty batch.
    labels_ = render_batch_on_cores(
        *order_.t, order_.project, order_.rows, now_,
        [this](std::size_t finished) {
            rendered_.store(finished);
            if (changed_) changed_();
            if (after_label_) after_label_(cancelling_);
            return !cancelling_.load();
        },
        order_.threads);
}

// Gives nullopt only for a cancel; an order without rows skips the loop and returns what the
// stream finishes with. labels is set only when every piece was added.
std::optional<std::vector<PackedRow>> BatchJob::render_raw_rows(std::int64_t& labels)
{
    const Template& t = *order_.t;
    RowStream stream(t, order_.threads);
    // A piece of 0 rows would never advance the loop.
    const std::size_t piece = std::max<std::size_t>(1, order_.piece_rows);
    for (std::size_t first = 0; first < order_.rows.size(); first += piece) {
        const std::size_t end = std::min(order_.rows.size(), first + piece);
        std::vector<Context> contexts;
        contexts.reserve(end - first);
        // k runs over the whole order, so counters continue across pieces: with start 100, step 1
        // and pieces of 256, the second piece begins at 356.
        for (std::size_t k = first; k < end; ++k)
            contexts.emplace_back(
                order_.rows[k].record, batch_counter(t.counter_start, t.counter_step, std::int64_t(k)), now_);
        std::vector<QImage> images = render_labels(
            t, order_.project, contexts, true,
            [this, first](std::size_t finished) {
                // finished restarts with each piece: 10 labels into the second piece of 256 is
                // 266.
                rendered_.store(first + finished);
                if (changed_) changed_();
                if (after_label_) after_label_(cancelling_);
                return !cancelling_.load();
            },
            order_.threads);
        if (images.empty()) return std::nullopt; // cancelled
        LabelBatch batch;
        batch.reserve(images.size());
        for (std::size_t j = 0; j < images.size(); ++j)
            batch.push_back({ std::move(images[j]), order_.rows[first + j].copies });
        stream.add(std::move(batch));
    }
    labels = stream.labels();
    return stream.finish();
}

void BatchJob::run()
{
    // The outcome is written before the stage says finished; the reader joins the worker first.
    const auto finish = [this] {
        // Read first, because storing finished below overwrites the cancelled stage.
        was_cancelled_ = stage_.load() == Stage::cancelled;
        labels_.clear();
        stage_.store(Stage::finished);
        if (changed_) changed_();
    };
    const bool raw = path_ == u"tspl" || path_ == u"zpl";
    std::optional<std::vector<PackedRow>> rows;
    std::int64_t labels = 0;
    try {
        if (raw)
            rows = render_raw_rows(labels);
        else
            render_driver_labels();
    } catch (...) {
        unexpected_error_ = std::current_exception();
        stage_.store(Stage::cancelled); // nothing may be sent
        finish();
        return;
    }
    // From here on only the user's cancel of the hand-over, or a failure, keeps the job back.
    Stage expected = Stage::rendering;
    // The exchange fails when cancel() came first, and then nothing is handed over.
    if ((raw && !rows) || !stage_.compare_exchange_strong(expected, Stage::sending)) {
        finish();
        return;
    }
    if (changed_) changed_();
    try {
        if (raw)
            result_ = print_packed_rows(
                *order_.t, *rows, labels, order_.printer, path_, QStringLiteral("desktop"), &watch_);
        else
            result_
                = print_labels(*order_.t, labels_, order_.printer, path_, QStringLiteral("desktop"), &watch_);
    } catch (const PrintError& error) {
        // A hand-over withdrawn by the user counts as a cancel, not as a failure with a message.
        if (error.cause() == PrintCause::cancelled)
            stage_.store(Stage::cancelled);
        else
            failure_ = error.message();
    } catch (const std::exception& error) {
        failure_ = QString::fromUtf8(error.what());
    } catch (...) {
        unexpected_error_ = std::current_exception();
    }
    finish();
}

} // namespace orvanta
