#pragma once

#include "reading/second_tick.h"

#include <functional>

namespace vekta {

// Wakes the program at an instant of the wall clock, and as soon as the wall
// clock is set (by hand, by a time service's step, on resume from suspend)
// where the system can tell.
class WallClockTimer {
  public:
    virtual ~WallClockTimer() = default;
    // Who is called on each wake-up, on the event loop's thread.
    virtual void onWake(std::function<void()> wake) = 0;
    // Wakes once, when the wall clock reaches `at` or is set, whichever
    // comes first; replaces an earlier request.
    virtual void arm(WallTime at) = 0;
};

} // namespace vekta
