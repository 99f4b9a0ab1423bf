#pragma once

#include <cstdint>

namespace orvanta {

// The most memory this process has held resident so far, in bytes.
std::int64_t peak_resident_bytes();

}  // namespace orvanta
