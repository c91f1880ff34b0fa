/*
 * Converts between the settings store's texts and the options dialog's controls. Stored texts
 * become control values, and a number that fails to parse or is out of range gives nothing, so the
 * control keeps its design state. An entry becomes the four writes OK makes. optionsWritesToMake
 * compares those writes with the ones for the values first shown, and keeps or drops each pair
 * whole.
 */
#include "options/options_values.h"

#include "options/alarm_time_validation.h"
#include "options/utf8_text.h"
#include "settings/number_conversion.h"

namespace vekta {
namespace {

// The enum's number as decimal text: Checked gives "1" and Dimmed "2", the same numbers
// checkStateFromStored takes back.
std::string stateText(CheckState s) {
    return std::to_string(static_cast<int>(s));
}

} // namespace

// Counted in characters: "12:30" gives "12" here and "30" below; a text shorter than that gives a
// shorter or empty string.
std::string hoursFromAlarmTime(std::string_view alarmTime) {
    return std::string(utf8Slice(alarmTime, 0, 2));
}

std::string minutesFromAlarmTime(std::string_view alarmTime) {
    return std::string(utf8Slice(alarmTime, 3, 2));
}

std::optional<CheckState> checkStateFromStored(std::string_view text) {
    const auto value = toInt16(text);
    // The range 0 to 2 covers exactly the enum's values, so the cast below always names a state;
    // "3" or "-1" gives nothing.
    if (!value || *value < 0 || *value > 2)
        return std::nullopt;
    return static_cast<CheckState>(*value);
}

std::optional<int> idleMinutesFromStored(std::string_view text) {
    const auto value = toInt16(text);
    if (!value || *value < kIdleMinutesMin || *value > kIdleMinutesMax)
        return std::nullopt;
    return *value;
}

std::string standbyCaption(int minutes) {
    return "Schwarzer Schirm mit Federations- logo nach " + std::to_string(minutes) + " Minuten.";
}

std::array<SettingWrite, 4> optionsWrites(const OptionsEntry& entry) {
    return {{
        {Setting::Alarm, stateText(entry.alarm)},
        {Setting::IdleStandby, stateText(entry.standby)},
        {Setting::IdleLimit, std::to_string(entry.idleMinutes)},
        {Setting::AlarmTime, alarmTimeText(entry.hours, entry.minutes)},
    }};
}

std::vector<SettingWrite> optionsWritesToMake(const OptionsEntry& entry, const OptionsEntry& shown,
                                              bool storedKnown) {
    const auto all = optionsWrites(entry);
    const auto before = optionsWrites(shown);
    // A pair counts as changed when the stored values are known, or when either of its writes
    // differs from the shown one. With storedKnown false and only the minutes box edited, write 3
    // differs, so "Alarm" and "Alarmzeit" are written and standby's two are not.
    const auto changed = [&](std::size_t a, std::size_t b) {
        return storedKnown || all[a] != before[a] || all[b] != before[b];
    };
    const bool alarmChanged = changed(0, 3);   // "Alarm" and "Alarmzeit"
    const bool standbyChanged = changed(1, 2); // "SSaver" and "SSaverTime"
    std::vector<SettingWrite> writes;
    // Keeps optionsWrites' order; indices 0 and 3 are the alarm pair, 1 and 2 standby's.
    for (std::size_t i = 0; i < all.size(); ++i)
        if ((i == 0 || i == 3) ? alarmChanged : standbyChanged)
            writes.push_back(all[i]);
    return writes;
}

} // namespace vekta
