#pragma once

#include <chrono>
#include <cstdint>

namespace vekta {

// Milliseconds of the monotonic clock, the time base of input reports.
inline std::int64_t steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace vekta
