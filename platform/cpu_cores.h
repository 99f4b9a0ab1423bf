#pragma once

namespace orvanta {

// How many processors this process may run on: its CPU affinity mask (taskset, a container's
// cpuset), not the machine's count, which would overbook a process held to fewer cores. At least 1.
int usable_cpu_count();

}  // namespace orvanta
