#pragma once

#include "reading/local_clock.h"

namespace vekta {

// The system time read precisely (GetSystemTimePreciseAsFileTime), in the
// local time zone with its daylight-saving rules for that date; the regional
// long-time format is the user's own from the Windows locale settings
// (GetTimeFormatEx with the user's default locale and no format of ours).
class WindowsLocalClock : public LocalClock {
  public:
    ClockReading read() const override;
    // Milliseconds of the performance counter, which never jumps.
    std::int64_t steadyMs() const override;
    std::string longTimeText(const LocalDateTime& t) const override;
};

} // namespace vekta
