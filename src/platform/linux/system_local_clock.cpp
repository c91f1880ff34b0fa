#include "platform/linux/system_local_clock.h"

#include <ctime>

namespace vekta {

ClockReading SystemLocalClock::read() const {
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const std::time_t seconds = wall.tv_sec;
    // Follows a change of the time zone while the program runs; looking at
    // the zone once per second is enough for a clock that shows seconds.
    if (seconds != lastZoneCheck_) {
        tzset();
        lastZoneCheck_ = seconds;
    }
    std::tm local{};
    localtime_r(&seconds, &local);
    return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
             local.tm_sec},
            static_cast<std::int64_t>(seconds),
            static_cast<std::int32_t>(wall.tv_nsec)};
}

std::int64_t SystemLocalClock::steadyMs() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

std::string SystemLocalClock::longTimeText(const LocalDateTime& t) const {
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    local.tm_isdst = -1;
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%X", &local);
    return std::string(buffer, n);
}

} // namespace vekta
