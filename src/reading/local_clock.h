#pragma once

#include "reading/local_date_time.h"
#include "reading/second_tick.h"
#include "reading/steady_clock.h"

#include <cstdint>
#include <string>

namespace vekta {

// One reading of the clock: the wall clock in the local time zone and the
// same instant in seconds since 1970-01-01 UTC. Daylight saving and a change
// of time zone move the first but not the second.
struct ClockReading {
    LocalDateTime local;
    std::int64_t utcSeconds = 0;
    std::int32_t nanos = 0; // into the second of utcSeconds

    WallTime wall() const { return {utcSeconds, nanos}; }
};

// The wall clock in the user's time zone, and the user's regional time format.
class LocalClock : public SteadyClock {
  public:
    virtual ~LocalClock() = default;
    virtual ClockReading read() const = 0;
    LocalDateTime now() const { return read().local; }
    // The time of day in the user's regional long-time format.
    virtual std::string longTimeText(const LocalDateTime& t) const = 0;
};

} // namespace vekta
