#pragma once

#include "reading/local_date_time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vekta {

// What the alarm watcher looks at on one tick of the clock window's 200 ms timer.
struct AlarmTickInput {
    std::string_view alarm;      // "Optionen"/"Alarm" as stored
    std::string_view alarmTime;  // "Optionen"/"Alarmzeit" as stored
    LocalDateTime local;         // the wall clock in the local time zone
    std::int64_t utcSeconds = 0; // the same instant, seconds since 1970-01-01 UTC
    bool standbyActive = false;  // the standby screen is up in standby use
    bool alarmScreenUp = false;  // the standby screen is up as the alarm screen
};

enum class AlarmAction {
    None,
    OpenAlarmScreen, // put the message on the standby screen, play the alarm cue, show it modally
    ChangeLines,     // play the alarm cue, put the message on the screen that is already up
};

struct AlarmDecision {
    AlarmAction action = AlarmAction::None;
    std::string message; // the text for upperLine when the alarm rings; CR separates lines
};

// The wake-up message for a stored alarm time, lines separated by CR.
std::string alarmMessage(std::string_view alarmTime);

// Seconds since midnight of a stored alarm time: exactly "hh:mm:ss" on the
// 24-hour clock. Nothing for any other text, which never matches a time.
std::optional<int> alarmSecondOfDay(std::string_view alarmTime);

// Seconds from `now` to the next time the wall clock shows the alarm time
// of day (0 in the alarm second itself); nothing when the alarm is off or
// its time cannot ring.
std::optional<int> secondsToAlarm(std::string_view alarm, std::string_view alarmTime,
                                  const LocalDateTime& now);

// Decides on every tick whether the alarm rings.
//
// The alarm rings once per occurrence: on the tick whose local wall clock
// has reached the alarm time of day, when the previous tick had not, and
// only if that happened no more than a minute ago in real time. The
// wall-clock comparison is numeric on the 24-hour clock, so the regional
// time format plays no part. The watcher remembers the occurrence it rang
// last (local date and time of day), which keeps a closed alarm screen
// closed, and the previous tick's reading, so that an alarm second falling
// between two ticks is not lost.
//
// Real time comes from the UTC reading. When only the local time jumps
// while UTC runs on (daylight saving, a change of time zone), an alarm
// time of day that the jump skips rings at once, and one that the wall
// clock shows a second time the same day does not ring again. When UTC
// itself jumps (suspend, the clock set by hand), an alarm passed more
// than a minute ago stays silent, and setting the clock back before an
// alarm that has rung makes that alarm due once more.
class AlarmWatcher {
  public:
    AlarmDecision tick(const AlarmTickInput& in);

    static constexpr std::int64_t kLateLimitSeconds = 60;

  private:
    struct Reading {
        std::int64_t local; // local wall clock as seconds since 1970-01-01, zone ignored
        std::int64_t utc;
    };
    std::optional<Reading> previous_;
    std::optional<std::int64_t> lastRung_; // local wall-clock second of the occurrence last rung
};

} // namespace vekta
