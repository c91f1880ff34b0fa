/*
 * Tests the helpers between stored option texts and the options dialog. Alarm-time texts are split
 * into hour and minute boxes. Stored check states and idle minutes are read with range checks,
 * where std::nullopt means the dialog keeps its design value. An entry is turned into setting
 * writes in the fixed order Alarm, IdleStandby, IdleLimit, AlarmTime.
 */
#include "options/options_values.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

// The boxes take fixed character positions rather than fields split at a separator, so "7:05:00"
// gives "7:" and "5:" instead of "7" and "05".
TEST(OptionsLoad, TimeBoxesTakeCharactersOneToTwoAndFourToFive) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"12:00:00", "12", "00"}, // the default
        {"07:05:00", "07", "05"},
        {"07.05.00", "07", "05"}, // whatever the separator
        {"7:05:00", "7:", "5:"},  // a short hour shifts the minute
        {"123", "12", ""},
        {"", "", ""},
        {"\xC3\xA4\xC3\xB6:\xC3\xBC\xC3\x9F:00", "\xC3\xA4\xC3\xB6", "\xC3\xBC\xC3\x9F"},
    };
    for (const auto& [stored, hours, minutes] : cases) {
        EXPECT_EQ(hoursFromAlarmTime(stored), hours) << stored;
        EXPECT_EQ(minutesFromAlarmTime(stored), minutes) << stored;
    }
}

TEST(OptionsLoad, CheckStatesOutsideZeroToTwoKeepTheDesignState) {
    // A text is read as a number rounded to the nearest whole, with halves going to even, so "0.5"
    // gives Unchecked. "40000" is rejected even though it is whole.
    const std::pair<const char*, std::optional<CheckState>> cases[] = {
        {"0", CheckState::Unchecked},
        {"1", CheckState::Checked},
        {"2", CheckState::Dimmed},
        {" 1 ", CheckState::Checked},
        {"1.4", CheckState::Checked},   // rounds to the nearest
        {"0.5", CheckState::Unchecked}, // half to even
        {"3", std::nullopt},
        {"-1", std::nullopt},
        {"ja", std::nullopt},
        {"", std::nullopt},
        {"40000", std::nullopt}, // beyond 16 bits
    };
    for (const auto& [stored, state] : cases)
        EXPECT_EQ(checkStateFromStored(stored), state) << '"' << stored << '"';
}

TEST(OptionsLoad, IdleMinutesOutsideOneToTenKeepTheDesignValue) {
    // The same reading as check states, with the range 1 to 10. "9.6" rounds to 10 and is kept,
    // while "4,5" is not read as a number at all.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"4", 4},
        {"1", 1},
        {"10", 10},
        {"9.6", 10},
        {"0", std::nullopt},
        {"11", std::nullopt},
        {"-4", std::nullopt},
        {"vier", std::nullopt},
        {"", std::nullopt},
        {"4,5", std::nullopt},
    };
    for (const auto& [stored, minutes] : cases)
        EXPECT_EQ(idleMinutesFromStored(stored), minutes) << '"' << stored << '"';
}

TEST(OptionsCaption, StandbyCaptionCarriesTheCountAndKeepsThePlural) {
    EXPECT_EQ(standbyCaption(4), "Schwarzer Schirm mit Federations- logo nach 4 Minuten.");
    // The count is put into a fixed text, so the plural stays even for 1.
    EXPECT_EQ(standbyCaption(1), "Schwarzer Schirm mit Federations- logo nach 1 Minuten.");
    EXPECT_EQ(standbyCaption(10), "Schwarzer Schirm mit Federations- logo nach 10 Minuten.");
}

TEST(OptionsWrites, FourKeysInOrderAsDecimalTexts) {
    // The fields are the alarm state, the standby state, the idle minutes, and the hour and minute
    // texts. The time is written as hour:minute:00, here "07:05:00".
    const OptionsEntry entry{CheckState::Checked, CheckState::Dimmed, 7, "07", "05"};
    const std::array<SettingWrite, 4> expected{{
        {Setting::Alarm, "1"},
        {Setting::IdleStandby, "2"},
        {Setting::IdleLimit, "7"},
        {Setting::AlarmTime, "07:05:00"},
    }};
    EXPECT_EQ(optionsWrites(entry), expected);
}

// Before the stored options are known, only the pairs the user changed from
// the defaults shown are written, each pair whole.
TEST(OptionsWrites, WithTheStoredValuesUnknownOnlyChangedPairsAreWrittenWhole) {
    // The values the dialog showed; each case's entry is compared against these.
    const OptionsEntry shown{CheckState::Unchecked, CheckState::Unchecked, 4, "12", "00"};
    const SettingWrite alarmOn{Setting::Alarm, "1"}, alarmOff{Setting::Alarm, "0"},
        standbyOn{Setting::IdleStandby, "1"}, standbyOff{Setting::IdleStandby, "0"},
        four{Setting::IdleLimit, "4"}, seven{Setting::IdleLimit, "7"},
        noon{Setting::AlarmTime, "12:00:00"}, early{Setting::AlarmTime, "06:30:00"};
    struct Case {
        const char* what;
        OptionsEntry entry;
        bool storedKnown;
        std::vector<SettingWrite> writes;
    };
    // Alarm goes with AlarmTime, and IdleStandby with IdleLimit. A change to either member writes
    // both of its pair, so "idle minutes changed" also writes standbyOff. With storedKnown, all
    // four keys are written.
    const Case cases[] = {
        {"nothing changed", shown, false, {}},
        {"nothing changed, stored values known", shown, true, {alarmOff, standbyOff, four, noon}},
        {"alarm switched on",
         {CheckState::Checked, CheckState::Unchecked, 4, "12", "00"},
         false,
         {alarmOn, noon}},
        {"alarm time changed",
         {CheckState::Unchecked, CheckState::Unchecked, 4, "06", "30"},
         false,
         {alarmOff, early}},
        {"idle minutes changed",
         {CheckState::Unchecked, CheckState::Unchecked, 7, "12", "00"},
         false,
         {standbyOff, seven}},
        {"standby switched on and the alarm time changed",
         {CheckState::Unchecked, CheckState::Checked, 4, "06", "30"},
         false,
         {alarmOff, standbyOn, four, early}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(optionsWritesToMake(c.entry, shown, c.storedKnown), c.writes) << c.what;
}

} // namespace
} // namespace vekta
