#include "platform/process_memory.h"

#include <sys/resource.h>

namespace orvanta {

std::int64_t peak_resident_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes.
    return std::int64_t(usage.ru_maxrss) * 1024;
}

}  // namespace orvanta
