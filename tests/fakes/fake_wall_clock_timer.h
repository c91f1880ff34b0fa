#pragma once

#include "app/wall_clock_timer.h"

#include <optional>
#include <vector>

namespace vekta::test {

// A wall-clock timer that the test fires: `armed` holds every instant asked
// for, in order; `fire` runs the wake-up as the timer (or a setting of the
// wall clock) would.
class FakeWallClockTimer : public WallClockTimer {
  public:
    std::function<void()> wake;
    std::vector<WallTime> armed;

    void onWake(std::function<void()> w) override { wake = std::move(w); }
    void arm(WallTime at) override { armed.push_back(at); }
    std::optional<WallTime> next() const {
        return armed.empty() ? std::nullopt : std::optional<WallTime>(armed.back());
    }
    void fire() {
        if (wake)
            wake();
    }
};

} // namespace vekta::test
