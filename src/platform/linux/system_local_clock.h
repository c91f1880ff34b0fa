#pragma once

#include "reading/local_clock.h"

namespace vekta {

// The system's wall clock in the local time zone; the regional long-time
// format is strftime's %X under the user's LC_TIME.
class SystemLocalClock : public LocalClock {
  public:
    // The wall clock read precisely: time() lags the true second by a few
    // milliseconds (the kernel's coarse clock), which would show the old
    // second on a tick armed right after the new one began.
    ClockReading read() const override;
    std::int64_t steadyMs() const override;
    std::string longTimeText(const LocalDateTime& t) const override;

  private:
    mutable long long lastZoneCheck_ = -1;
};

} // namespace vekta
