#include "platform/thread_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace orvanta {

void ready_thread_heap(std::size_t bytes)
{
#if defined(__GLIBC__)
    // Below the size glibc serves from a fresh mapping (128 KiB), so each block grows the heap.
    constexpr std::size_t STEP = std::size_t(120) << 10;
    // A thread's heap reaches 64 MiB at most; past it glibc starts another.
    constexpr std::size_t MOST = std::size_t(48) << 20;
    std::vector<void*> blocks;
    blocks.reserve(std::min(bytes, MOST) / STEP + 1);
    for (std::size_t held = 0; held < std::min(bytes, MOST); held += STEP) {
        void* block = std::malloc(STEP);
        if (!block) break;
        blocks.push_back(block);
    }
    // Freed together the blocks join the heap's free end, which glibc hands back to the system
    // with madvise and keeps writable.
    for (void* block : blocks)
        std::free(block);
#else
    (void)bytes;
#endif
}

void release_free_heap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace orvanta
