#pragma once
// Painting on a thread of Qt's global thread pool. Qt's raster engine splits every large fill
// (glyph outlines too big for its glyph cache, which every price at 300 dpi is) into pieces for
// that pool and waits for them, unless the painting thread belongs to the pool itself; for one
// label the hand-offs and waits cost far more than the fill. Painted from a pool thread, the same
// fill runs in one piece and gives the same dots.
#include <functional>

class QThreadPool;

namespace orvanta {

// The pool that Qt's raster engine shares its fills with, set up for painters: its threads are
// kept alive (each keeps the font caches it built) and there are at least as many as the process
// has cores.
QThreadPool& painter_pool();

// Starts task on a thread of pool (try_start_on_pool: only when one is free, returning whether it
// did). Qt hands tasks to its threads where ThreadSanitizer cannot see; the hand-off is told to it
// here, so that it reports the races of the task and not the hand-off.
void start_on_pool(QThreadPool& pool, std::function<void()> task);
bool try_start_on_pool(QThreadPool& pool, std::function<void()> task);

// True when the calling thread is one of painter_pool()'s.
bool on_painter_thread();

// Runs paint on a thread of painter_pool() and waits for it, rethrowing what it throws. Runs it
// on the calling thread when that is already a pool thread, or when no pool thread is free (a
// batch occupies them all): then it waits for nobody.
void paint_on_pool_thread(const std::function<void()>& paint);

} // namespace orvanta
