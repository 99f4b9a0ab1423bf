/*
 * Hands one painting job to a pool thread while the caller blocks, and brings its exception back.
 * Caller and task share a mutex, a flag and an error slot on the caller's stack, so the caller
 * must not leave before the flag is set. When no thread is free, the painting happens in place.
 */
#include "core/render/pool_painter.h"

#include "platform/cpu_cores.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <condition_variable>
#include <exception>
#include <mutex>
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace orvanta {

namespace {

class PoolTask final : public QRunnable {
public:
    explicit PoolTask(std::function<void()> task)
        : task_(std::move(task))
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(this);
#endif
    }
    void run() override
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(this);
#endif
        task_();
    }

private:
    std::function<void()> task_;
};

} // namespace

void start_on_pool(QThreadPool& pool, std::function<void()> task)
{
    pool.start(new PoolTask(std::move(task)));
}

bool try_start_on_pool(QThreadPool& pool, std::function<void()> task)
{
    auto* runnable = new PoolTask(std::move(task));
    // A refused task still belongs to this function, hence the delete below; an accepted one is
    // deleted by the pool after its run.
    if (pool.tryStart(runnable)) return true;
    delete runnable;
    return false;
}

QThreadPool& painter_pool()
{
    static QThreadPool& pool = [&]() -> QThreadPool& {
        QThreadPool& global = *QThreadPool::globalInstance();
        // A thread that expired would take its font engines with it; the next label would build
        // them again.
        global.setExpiryTimeout(-1);
        // This only raises the limit: with 4 usable cores and a limit of 8, it stays 8.
        global.setMaxThreadCount(std::max(global.maxThreadCount(), usable_cpu_count()));
        return global;
    }();
    return pool;
}

bool on_painter_thread()
{
    return painter_pool().contains(QThread::currentThread());
}

void paint_on_pool_thread(const std::function<void()>& paint)
{
    if (on_painter_thread()) {
        paint();
        return;
    }
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;
    // The lock taken before the hand-off and by the task makes the hand-off visible to thread
    // checkers, which do not see inside Qt's pool.
    std::unique_lock lock(mutex);
    const bool started = try_start_on_pool(painter_pool(), [&] {
        std::exception_ptr thrown;
        {
            // Held only for a moment: the caller gives up the mutex when it starts waiting, so
            // painting begins after that.
            const std::lock_guard entered(mutex);
        }
        try {
            paint();
        } catch (...) {
            thrown = std::current_exception();
        }
        // Held through the notify: if it were released earlier, the caller could see the flag,
        // return and destroy the condition variable before notify_one is done with it.
        const std::lock_guard leaving(mutex);
        error = thrown;
        done = true;
        finished.notify_one();
    });
    if (!started) {
        lock.unlock();
        paint();
        return;
    }
    finished.wait(lock, [&] { return done; });
    if (error) std::rethrow_exception(error);
}

} // namespace orvanta
