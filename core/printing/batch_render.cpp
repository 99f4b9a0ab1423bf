#include "core/printing/batch_render.h"

#include "core/render/pool_painter.h"
#include "core/render/render.h"
#include "platform/cpu_cores.h"

#include <QThreadPool>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>

namespace orvanta {

namespace {

// What the workers of one batch share. Each label is taken by exactly one worker through take();
// the counters change under the mutex only.
struct Batch {
    Batch(const Template& t, const Project* p, std::vector<Context>& all, bool for_printing)
        : tpl(t)
        , project(p)
        , contexts(all)
        , printing(for_printing)
        , labels(all.size())
    {
    }

    const Template& tpl;
    const Project* project;
    std::vector<Context>& contexts;
    bool printing;
    std::vector<QImage> labels;

    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;
    std::size_t finished = 0;
    int running = 0;
    bool cancelled = false;
    // Labels after the earliest failed one are left: their errors could not be the one reported.
    std::size_t failed_at = std::numeric_limits<std::size_t>::max();
    std::exception_ptr error;

    // The next label to paint, or none when the batch is over.
    std::optional<std::size_t> take()
    {
        const std::lock_guard lock(mutex);
        if (cancelled || next >= contexts.size() || next > failed_at) return std::nullopt;
        return next++;
    }

    void paint(std::size_t i)
    {
        std::exception_ptr thrown;
        try {
            labels[i] = render_template_here(tpl, project, contexts[i], printing);
        } catch (...) {
            thrown = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        if (thrown && i < failed_at) {
            failed_at = i;
            error = thrown;
        }
        ++finished;
        changed.notify_all();
    }

    // One label, then the thread goes back to the pool with this worker queued behind whatever
    // came meanwhile: the raster engine's own fill pieces for the interface thread (queued at a
    // higher priority) never wait for the whole batch.
    void work(QThreadPool& pool)
    {
        if (const std::optional<std::size_t> i = take()) {
            paint(*i);
            pool.start([this, &pool] { work(pool); });
            return;
        }
        const std::lock_guard lock(mutex);
        --running;
        changed.notify_all();
    }

    // progress with the number finished, when it grew since `reported`; a refusal cancels.
    void report(std::unique_lock<std::mutex>& lock, const BatchProgress& progress, std::size_t& reported)
    {
        if (!progress || finished <= reported || cancelled) return;
        reported = finished;
        lock.unlock();
        const bool go_on = progress(reported);
        lock.lock();
        if (!go_on) cancelled = true;
    }

    // The whole batch on the calling thread.
    void paint_here(const BatchProgress& progress)
    {
        std::size_t reported = 0;
        while (const std::optional<std::size_t> i = take()) {
            paint(*i);
            std::unique_lock lock(mutex);
            report(lock, progress, reported);
        }
    }

    // The batch on `workers` pool threads while the calling thread reports their progress.
    void paint_on_pool(QThreadPool& pool, int workers, const BatchProgress& progress)
    {
        std::unique_lock lock(mutex);
        running = workers;
        for (int w = 0; w < workers; ++w)
            pool.start([this, &pool] { work(pool); });
        std::size_t reported = 0;
        for (;;) {
            report(lock, progress, reported);
            if (running == 0) return;
            changed.wait(lock);
        }
    }
};

} // namespace

std::vector<QImage> render_labels(const Template& t, const Project* project, std::vector<Context>& contexts,
    bool printing, const BatchProgress& progress, int threads)
{
    Batch batch(t, project, contexts, printing);
    const int wanted = threads > 0 ? threads : usable_cpu_count();
    const int workers = int(std::min<std::size_t>(std::size_t(wanted), contexts.size()));
    // From a painter thread the batch keeps to that thread: waiting there for other pool threads
    // could wait for ever on a pool that has no other free.
    if (workers == 0 || on_painter_thread()) {
        batch.paint_here(progress);
    } else {
        QThreadPool& pool = painter_pool();
        if (pool.maxThreadCount() < workers) pool.setMaxThreadCount(workers);
        batch.paint_on_pool(pool, workers, progress);
    }
    if (batch.error) std::rethrow_exception(batch.error);
    if (batch.cancelled) return {};
    return std::move(batch.labels);
}

} // namespace orvanta
