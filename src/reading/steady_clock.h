#pragma once

#include <cstdint>

namespace vekta {

// Milliseconds of a clock that never jumps: it runs on when the wall clock
// is set and never goes back. The one time base for spans of real time and
// for when input happened.
class SteadyClock {
  public:
    virtual ~SteadyClock() = default;
    virtual std::int64_t steadyMs() const = 0;
};

} // namespace vekta
