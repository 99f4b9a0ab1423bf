#include "platform/cpu_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace orvanta {

int usable_cpu_count() {
    // A machine with more processors than one cpu_set_t holds needs a larger mask; grow it until
    // the kernel accepts it.
    for (int cpus = CPU_SETSIZE; cpus <= 64 * CPU_SETSIZE; cpus *= 2) {
        cpu_set_t* mask = CPU_ALLOC(cpus);
        if (!mask) break;
        const size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, mask);
        const bool known = sched_getaffinity(0, bytes, mask) == 0;
        const int count = known ? CPU_COUNT_S(bytes, mask) : 0;
        CPU_FREE(mask);
        if (known) return std::max(1, count);
    }
    return std::max(1, int(std::thread::hardware_concurrency()));
}

}  // namespace orvanta
