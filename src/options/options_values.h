#pragma once

#include "settings/settings_store.h"
#include "settings/settings_table.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the options dialog loads from the settings store and writes back.
namespace vekta {

// Check box states as the store keeps them. Every state other than Unchecked
// counts as on; only code sets Dimmed.
enum class CheckState { Unchecked = 0, Checked = 1, Dimmed = 2 };

inline constexpr int kIdleMinutesMin = 1;
inline constexpr int kIdleMinutesMax = 10;

// The hour and minute texts shown for a stored "Alarmzeit": characters 1-2 and
// 4-5, whatever stands between them.
std::string hoursFromAlarmTime(std::string_view alarmTime);
std::string minutesFromAlarmTime(std::string_view alarmTime);

// A stored check box state, or nothing when the text is not a 16-bit number or
// not a state 0 to 2; the check box then keeps its design state.
std::optional<CheckState> checkStateFromStored(std::string_view text);

// A stored idle minute count, or nothing when the text is not a 16-bit number
// or outside 1 to 10; the scroll bar then keeps its design value.
std::optional<int> idleMinutesFromStored(std::string_view text);

// Caption of the standby check box once the scroll bar has a value. The word
// stays "Minuten." for a count of 1.
std::string standbyCaption(int minutes);

// What the user has entered when OK accepts the alarm time.
struct OptionsEntry {
    CheckState alarm = CheckState::Unchecked;
    CheckState standby = CheckState::Unchecked;
    int idleMinutes = kIdleMinutesMin;
    std::string hours;
    std::string minutes;

    friend bool operator==(const OptionsEntry&, const OptionsEntry&) = default;
};

// The four writes of OK, in the order they are made: "Alarm", "SSaver",
// "SSaverTime", then "Alarmzeit".
std::array<SettingWrite, 4> optionsWrites(const OptionsEntry& entry);

// The writes OK makes for `entry`. While the stored options are unknown (the
// file has not answered yet) the dialog shows the defaults, `shown`, and
// only what the user changed from them is written, so that the defaults
// never go over the stored options. The alarm's switch and time go
// together, as do standby's switch and minutes: the user saw each pair as
// one. Once the stored values are known, all four are written.
std::vector<SettingWrite> optionsWritesToMake(const OptionsEntry& entry, const OptionsEntry& shown,
                                              bool storedKnown);

} // namespace vekta
