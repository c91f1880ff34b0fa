#include "watchers/alarm_watcher.h"

#include "settings/number_conversion.h"

#include <algorithm>
#include <chrono>

namespace vekta {
namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

// The local wall clock counted in seconds as if it were UTC: a plain serial
// number of the date and time shown, with no zone or daylight-saving offset.
std::int64_t wallClockSerial(const LocalDateTime& t) {
    using namespace std::chrono;
    const sys_days date = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                         day{static_cast<unsigned>(t.day)}};
    return std::int64_t{date.time_since_epoch().count()} * kSecondsPerDay + t.hour * 3600 +
           t.minute * 60 + t.second;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b) {
    const std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}

int twoDigitField(std::string_view text, std::size_t at) {
    const char hi = text[at];
    const char lo = text[at + 1];
    if (hi < '0' || hi > '9' || lo < '0' || lo > '9')
        return -1;
    return (hi - '0') * 10 + (lo - '0');
}

} // namespace

std::string alarmMessage(std::string_view alarmTime) {
    return "Es ist jetzt " + std::string(alarmTime.substr(0, 5)) + "\r\r" + "Sie wollten um diese" +
           "\r" + "Zeit geweckt werden.";
}

std::optional<int> alarmSecondOfDay(std::string_view alarmTime) {
    if (alarmTime.size() != 8 || alarmTime[2] != ':' || alarmTime[5] != ':')
        return std::nullopt;
    const int h = twoDigitField(alarmTime, 0);
    const int m = twoDigitField(alarmTime, 3);
    const int s = twoDigitField(alarmTime, 6);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    return h * 3600 + m * 60 + s;
}

std::optional<int> secondsToAlarm(std::string_view alarm, std::string_view alarmTime,
                                  const LocalDateTime& now) {
    const auto on = toDouble(alarm);
    const auto secondOfDay = alarmSecondOfDay(alarmTime);
    if (!on || *on != 1.0 || !secondOfDay)
        return std::nullopt;
    const int nowOfDay = now.hour * 3600 + now.minute * 60 + now.second;
    return static_cast<int>(floorMod(*secondOfDay - nowOfDay, kSecondsPerDay));
}

AlarmDecision AlarmWatcher::tick(const AlarmTickInput& in) {
    const std::int64_t now = wallClockSerial(in.local);
    // With no previous tick, the interval looked at is the current second.
    const Reading previous = previous_.value_or(Reading{now - 1, in.utcSeconds - 1});
    previous_ = Reading{now, in.utcSeconds};

    // The clock was set back to before the occurrence that rang last: that
    // occurrence lies ahead again and may ring once more. A wall clock that
    // goes back while UTC runs on (end of daylight saving) re-arms nothing.
    if (in.utcSeconds < previous.utc && lastRung_ && *lastRung_ > now)
        lastRung_.reset();

    // Only "1" switches the alarm on; a text that is not a number leaves it off.
    const auto alarm = toDouble(in.alarm);
    if (!alarm || *alarm != 1.0)
        return {};
    const auto secondOfDay = alarmSecondOfDay(in.alarmTime);
    if (!secondOfDay)
        return {};

    // The latest occurrence of the alarm time of day at or before now.
    std::int64_t occurrence = now - floorMod(now, kSecondsPerDay) + *secondOfDay;
    if (occurrence > now)
        occurrence -= kSecondsPerDay;

    if (occurrence <= previous.local || lastRung_ == occurrence)
        return {};

    // How long ago the wall clock passed the alarm time, in real time. When
    // the wall clock jumped ahead further than UTC ran, the passing happened
    // within the real time since the previous tick.
    const std::int64_t age = std::min(now - occurrence, in.utcSeconds - previous.utc);
    if (age > kLateLimitSeconds)
        return {};

    lastRung_ = occurrence;
    const bool screenUp = in.standbyActive || in.alarmScreenUp;
    return {screenUp ? AlarmAction::ChangeLines : AlarmAction::OpenAlarmScreen,
            alarmMessage(in.alarmTime)};
}

} // namespace vekta
