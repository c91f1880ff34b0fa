#pragma once

#include <cstdint>
#include <ctime>

namespace vekta {

// Milliseconds of the system's monotonic clock: it runs on when the wall
// clock is set and never goes back.
inline std::int64_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

} // namespace vekta
