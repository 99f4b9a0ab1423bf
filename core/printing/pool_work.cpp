#include "core/printing/pool_work.h"

#include "core/render/pool_painter.h"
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

// What the workers share. Each piece is taken by exactly one worker through take(); the counters
// change under the mutex only.
struct Work {
    Work(std::size_t n, const std::function<void(std::size_t)>& what,
        const std::function<std::size_t(std::size_t)>& weight_of)
        : count(n)
        , work(what)
        , weight(weight_of)
    {
    }

    const std::size_t count;
    const std::function<void(std::size_t)>& work;
    const std::function<std::size_t(std::size_t)>& weight;

    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;
    std::size_t finished = 0;
    int running = 0;
    bool cancelled = false;
    // Pieces after the earliest failed one are left: their errors could not be the one reported.
    std::size_t failed_at = std::numeric_limits<std::size_t>::max();
    std::exception_ptr error;

    // The next piece, or none when the work is over.
    std::optional<std::size_t> take()
    {
        const std::lock_guard lock(mutex);
        if (cancelled || next >= count || next > failed_at) return std::nullopt;
        return next++;
    }

    void run(std::size_t i)
    {
        std::exception_ptr thrown;
        try {
            work(i);
        } catch (...) {
            thrown = std::current_exception();
        }
        const std::size_t amount = weight ? weight(i) : 1;
        const std::lock_guard lock(mutex);
        if (thrown && i < failed_at) {
            failed_at = i;
            error = thrown;
        }
        finished += amount;
        changed.notify_all();
    }

    // One piece, then the thread goes back to the pool with this worker queued behind whatever
    // came meanwhile: the raster engine's own fill pieces for the interface thread (queued at a
    // higher priority) never wait for the whole print.
    void on_pool(QThreadPool& pool)
    {
        if (const std::optional<std::size_t> i = take()) {
            run(*i);
            start_on_pool(pool, [this, &pool] { on_pool(pool); });
            return;
        }
        const std::lock_guard lock(mutex);
        --running;
        changed.notify_all();
    }

    // progress with the amount finished, when it grew since `reported`; a refusal cancels.
    void report(std::unique_lock<std::mutex>& lock, const WorkProgress& progress, std::size_t& reported)
    {
        if (!progress || finished <= reported || cancelled) return;
        reported = finished;
        lock.unlock();
        const bool go_on = progress(reported);
        lock.lock();
        if (!go_on) cancelled = true;
    }

    void here(const WorkProgress& progress)
    {
        std::size_t reported = 0;
        while (const std::optional<std::size_t> i = take()) {
            run(*i);
            std::unique_lock lock(mutex);
            report(lock, progress, reported);
        }
    }

    void on_threads(QThreadPool& pool, int workers, const WorkProgress& progress)
    {
        std::unique_lock lock(mutex);
        running = workers;
        for (int w = 0; w < workers; ++w)
            start_on_pool(pool, [this, &pool] { on_pool(pool); });
        std::size_t reported = 0;
        while (running > 0) {
            report(lock, progress, reported);
            if (running > 0) changed.wait(lock);
        }
        // report() lets go of the lock while progress runs: the last pieces may have ended meanwhile.
        report(lock, progress, reported);
    }
};

} // namespace

bool work_on_pool(std::size_t count, int threads, const std::function<void(std::size_t)>& work,
    const WorkProgress& progress, const std::function<std::size_t(std::size_t)>& weight)
{
    Work pieces(count, work, weight);
    const int wanted = threads > 0 ? threads : usable_cpu_count();
    const int workers = int(std::min<std::size_t>(std::size_t(wanted), count));
    // From a painter thread the work keeps to that thread: waiting there for other pool threads
    // could wait for ever on a pool that has no other free. Elsewhere even one worker paints on a
    // pool thread, where the raster engine fills in one piece.
    if (workers == 0 || on_painter_thread()) {
        pieces.here(progress);
    } else {
        QThreadPool& pool = painter_pool();
        if (pool.maxThreadCount() < workers) pool.setMaxThreadCount(workers);
        pieces.on_threads(pool, workers, progress);
    }
    if (pieces.error) std::rethrow_exception(pieces.error);
    return !pieces.cancelled;
}

} // namespace orvanta
