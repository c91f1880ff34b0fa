/*
 * Reads stored alarm options each call, flags preparation five seconds ahead, and leaves ringing
 * to the stateful watcher.
 */
#include "watchers/alarm_check.h"

#include "settings/settings_store.h"

namespace vekta {

AlarmStep AlarmCheck::check(const ClockReading& now, bool standbyActive, bool alarmScreenUp) {
    const std::string alarm = settings_.read(Setting::Alarm);
    const std::string alarmTime = settings_.read(Setting::AlarmTime);
    AlarmStep step;
    const auto due = secondsToAlarm(alarm, alarmTime, now.local);
    // An alarm that is off or has a malformed time gives no value, so prepare stays false.
    step.prepare = due && *due <= kPrepareAheadSeconds;
    step.decision =
        watcher_.tick({alarm, alarmTime, now.local, now.utcSeconds, standbyActive, alarmScreenUp});
    return step;
}

} // namespace vekta
