#pragma once
// Independent pieces of one print (labels, rows) worked on every core the process may use, by
// the threads of the painter pool, while the calling thread reports progress.
#include <cstddef>
#include <functional>

namespace orvanta {

// Called on the calling thread with the amount finished so far, each time it grows; returning
// false cancels the work.
using WorkProgress = std::function<bool(std::size_t finished)>;

// Calls work(i) once for every i below count, each on one thread, in no particular order;
// `weight(i)` (1 when empty) is what piece i adds to the progress. `threads` 0 uses as many threads
// as the process has cores; from a painter thread everything runs on the calling thread. Returns
// false when progress cancelled: the pieces not yet started are skipped. An exception of any piece
// reaches the caller after the threads have stopped: the one of the earliest piece that failed,
// and pieces after it are not started.
bool work_on_pool(std::size_t count, int threads, const std::function<void(std::size_t)>& work,
    const WorkProgress& progress = {}, const std::function<std::size_t(std::size_t)>& weight = {});

} // namespace orvanta
