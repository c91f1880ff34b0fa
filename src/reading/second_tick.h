#pragma once

#include <cstdint>
#include <optional>

namespace vekta {

// An instant of the wall clock: whole seconds since 1970-01-01 UTC and the
// nanoseconds into that second (0 to 999 999 999).
struct WallTime {
    std::int64_t seconds = 0;
    std::int32_t nanos = 0;

    friend bool operator==(const WallTime&, const WallTime&) = default;
};

// Nanoseconds from `from` to `to`; negative when `to` lies before `from`.
std::int64_t nanosBetween(WallTime from, WallTime to);

// What to do on one wake-up of the second timer.
struct TickPlan {
    bool refresh = false; // a second not shown yet has begun: redraw, check the alarm
    WallTime wakeAt;      // the next whole second of the wall clock
};

// Decides when the reading changes: right after each whole second of the
// wall clock. Every wake-up reads the wall clock afresh and arms the next
// wake-up for the next whole second after what it read, so a late wake-up
// costs only its own lateness and never adds to the next one. A wake-up
// before its second (a timer that fires early, a wall clock set back within
// the same second) shows nothing and waits for the second. Any second other
// than the one shown last is shown, so a wall clock set forward or back
// shows at once. Daylight saving and time zones do not move whole seconds
// of UTC, so the local reading changes on the same ticks.
class SecondTick {
  public:
    TickPlan onWake(WallTime now);

  private:
    std::optional<std::int64_t> shown_;
};

} // namespace vekta
