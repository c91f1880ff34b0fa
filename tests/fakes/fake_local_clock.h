#pragma once

#include "reading/display_text.h"
#include "reading/local_clock.h"

#include <functional>
#include <string>

namespace vekta::test {

// A clock that shows whatever time the test sets. The regional format is
// hh:mm:ss unless the test gives one of its own.
class FakeLocalClock : public LocalClock {
  public:
    LocalDateTime time;
    std::int64_t utc = 0;
    std::int32_t nanos = 0;
    std::int64_t steady = 0; // milliseconds of the monotonic clock
    std::function<std::string(const LocalDateTime&)> regionalFormat;

    ClockReading read() const override { return {time, utc, nanos}; }
    std::int64_t steadyMs() const override { return steady; }
    std::string longTimeText(const LocalDateTime& t) const override {
        return regionalFormat ? regionalFormat(t) : timeOfDay24(t);
    }
};

// 12-hour regional format with a day-half marker, e.g. "03:21:33 PM".
inline std::string twelveHourFormat(const LocalDateTime& t) {
    const int h = t.hour % 12 == 0 ? 12 : t.hour % 12;
    LocalDateTime shown = t;
    shown.hour = h;
    return timeOfDay24(shown) + (t.hour < 12 ? " AM" : " PM");
}

} // namespace vekta::test
