#include "platform/cpu_cores.h"

#include <sched.h>

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace orvanta {
namespace {

std::vector<int> allowed_cpus()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mask)) cpus.push_back(cpu);
    return cpus;
}

// What `taskset -c` does to a process: the count follows the mask, one or two of the cores.
// The mask is set on a thread of its own so the test process keeps all of its cores.
TEST(CpuCores, FollowsTheAffinityMask)
{
    const std::vector<int> cpus = allowed_cpus();
    ASSERT_FALSE(cpus.empty());
    EXPECT_EQ(usable_cpu_count(), int(cpus.size()));
    for (size_t held = 1; held <= std::min<size_t>(2, cpus.size()); ++held) {
        int seen = 0;
        std::thread pinned([&] {
            cpu_set_t mask;
            CPU_ZERO(&mask);
            for (size_t i = 0; i < held; ++i)
                CPU_SET(cpus[i], &mask);
            if (sched_setaffinity(0, sizeof mask, &mask) == 0) seen = usable_cpu_count();
        });
        pinned.join();
        EXPECT_EQ(seen, int(held)) << held << " cores allowed";
    }
}

} // namespace
} // namespace orvanta
