#pragma once

#include <array>
#include <string_view>

// The one table of every setting the program keeps: section, key and the
// default a read returns when the key is absent. All values are text.
namespace vekta {

enum class Setting {
    Reading,     // reading shown: "1" time, "2" date, "3" stardate
    X,           // window left in twips, written at shutdown
    Y,           // window top in twips, written at shutdown
    XBackup,     // window left where the last start placed it
    YBackup,     // window top, likewise
    OnTop,       // "1" always on top, "0" not
    Alarm,       // "1" alarm on, "0" off
    AlarmTime,   // alarm time "hh:mm:00"
    IdleStandby, // "1" standby after idle minutes, "0" off
    IdleLimit,   // idle limit, "1" to "10"
};

struct SettingInfo {
    Setting setting;
    std::string_view section;
    std::string_view key;
    std::string_view defaultValue;
};

inline constexpr std::array<SettingInfo, 10> kSettingsTable{{
    {Setting::Reading, "Function", "Function", "1"},
    {Setting::X, "Position", "X", "0"},
    {Setting::Y, "Position", "Y", "0"},
    {Setting::XBackup, "Position", "XBackup", "0"},
    {Setting::YBackup, "Position", "YBackup", "0"},
    {Setting::OnTop, "Optionen", "OnTop", "0"},
    {Setting::Alarm, "Optionen", "Alarm", "0"},
    {Setting::AlarmTime, "Optionen", "Alarmzeit", "12:00:00"},
    {Setting::IdleStandby, "Optionen", "SSaver", "0"},
    {Setting::IdleLimit, "Optionen", "SSaverTime", "4"},
}};

constexpr const SettingInfo& settingInfo(Setting s) {
    return kSettingsTable[static_cast<std::size_t>(s)];
}

// The application name under which the store keeps the table.
inline constexpr std::string_view kSettingsApplication = "Vekta_Devur";

} // namespace vekta
