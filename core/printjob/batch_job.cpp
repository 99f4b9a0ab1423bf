#include "core/printjob/batch_job.h"

#include "platform/print_error.h"

namespace orvanta {

BatchJob::BatchJob(Order order, std::function<void()> changed,
    std::function<void(const std::atomic<bool>&)> after_label)
    : order_(std::move(order))
    , path_(order_.route.isEmpty() ? effective_mode(*order_.t) : order_.route)
    , changed_(std::move(changed))
    , after_label_(std::move(after_label))
    , worker_([this] { run(); })
{
}

BatchJob::~BatchJob()
{
    cancel();
    wait();
}

bool BatchJob::cancel()
{
    Stage expected = Stage::rendering;
    const bool stopped = stage_.compare_exchange_strong(expected, Stage::cancelled);
    if (stopped) cancelling_.store(true);
    return stopped || expected == Stage::cancelled;
}

void BatchJob::wait()
{
    if (worker_.joinable()) worker_.join();
}

bool BatchJob::sends_itself() const
{
    return path_ == u"tspl" || path_ == u"zpl";
}

void BatchJob::run()
{
    // The outcome is written before the stage says finished; the reader joins the worker first.
    const auto finish = [this] {
        was_cancelled_ = stage_.load() == Stage::cancelled;
        if (was_cancelled_) labels_.clear();
        stage_.store(Stage::finished);
        if (changed_) changed_();
    };
    try {
        labels_ = render_batch_on_cores(*order_.t, order_.project, order_.rows,
            [this](std::size_t finished) {
                rendered_.store(finished);
                if (changed_) changed_();
                if (after_label_) after_label_(cancelling_);
                return !cancelling_.load();
            },
            order_.threads);
    } catch (...) {
        unexpected_error_ = std::current_exception();
        stage_.store(Stage::cancelled); // nothing may be sent
        finish();
        return;
    }
    if (!sends_itself()) {
        finish();
        return;
    }
    // From here on the job goes to the printer whole: a cancel that comes later changes nothing.
    Stage expected = Stage::rendering;
    if (!stage_.compare_exchange_strong(expected, Stage::sending)) {
        finish();
        return;
    }
    if (changed_) changed_();
    try {
        result_ = print_labels(*order_.t, labels_, order_.printer, path_);
    } catch (const PrintError& error) {
        failure_ = error.message();
    } catch (const std::exception& error) {
        failure_ = QString::fromUtf8(error.what());
    } catch (...) {
        unexpected_error_ = std::current_exception();
    }
    finish();
}

} // namespace orvanta
