#pragma once

// The two complete sets of settings the burst writer alternates between.
// Every key has a different value in each set, so that a file read
// afterwards tells for each key which set its value came from.

#include "settings/settings_table.h"

#include <string_view>

namespace vekta::burst {

enum class SetName { A, B };

inline std::string_view value(SetName set, Setting setting) {
    switch (setting) {
    case Setting::Reading:
        return set == SetName::A ? "1" : "3";
    case Setting::X:
        return set == SetName::A ? "1500" : "-2250.5";
    case Setting::Y:
        return set == SetName::A ? "750" : "15000";
    case Setting::XBackup:
        return set == SetName::A ? "1500" : "4500";
    case Setting::YBackup:
        return set == SetName::A ? "750" : "3000";
    case Setting::OnTop:
        return set == SetName::A ? "0" : "1";
    case Setting::Alarm:
        return set == SetName::A ? "0" : "1";
    case Setting::AlarmTime:
        return set == SetName::A ? "12:00:00" : "06:45:00";
    case Setting::IdleStandby:
        return set == SetName::A ? "0" : "1";
    case Setting::IdleLimit:
        return set == SetName::A ? "4" : "10";
    }
    return {};
}

} // namespace vekta::burst
