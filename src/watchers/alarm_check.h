#pragma once

#include "reading/local_clock.h"
#include "watchers/alarm_watcher.h"

namespace vekta {

class SettingsStore;

// What the alarm asks of the program on one second.
struct AlarmStep {
    // The alarm is a few seconds away: make the alarm screen and the sound ready.
    bool prepare = false;
    AlarmDecision decision;
};

// The alarm on each second: reads the alarm options as stored (they may
// have changed since the last second), says when to get ready, and lets the
// watcher decide whether the alarm rings.
class AlarmCheck {
  public:
    // How many seconds before the alarm the alarm screen is made ready.
    static constexpr int kPrepareAheadSeconds = 5;

    explicit AlarmCheck(const SettingsStore& settings) : settings_(settings) {}

    // `standbyActive`: the standby screen is up in standby use;
    // `alarmScreenUp`: it is up as the alarm screen.
    AlarmStep check(const ClockReading& now, bool standbyActive, bool alarmScreenUp);

  private:
    const SettingsStore& settings_;
    AlarmWatcher watcher_;
};

} // namespace vekta
