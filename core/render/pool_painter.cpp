#include "core/render/pool_painter.h"

#include "platform/cpu_cores.h"

#include <QThread>
#include <QThreadPool>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace orvanta {

QThreadPool& painter_pool()
{
    static QThreadPool& pool = [&]() -> QThreadPool& {
        QThreadPool& global = *QThreadPool::globalInstance();
        // A thread that expired would take its font engines with it; the next label would build
        // them again.
        global.setExpiryTimeout(-1);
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
    const bool started = painter_pool().tryStart([&] {
        std::exception_ptr thrown;
        {
            const std::lock_guard entered(mutex);
        }
        try {
            paint();
        } catch (...) {
            thrown = std::current_exception();
        }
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
