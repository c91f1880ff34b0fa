/*
 * Checks SettingsStore over an in-memory backend. It covers the defaults read for absent keys, the
 * "Section/Key" names that writes land under, holds() comparing values against what is stored, and
 * the settings table being ordered like the Setting enum.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include "fakes/memory_settings_backend.h"

namespace vekta {
namespace {

using MapBackend = test::MemorySettingsBackend;

TEST(SettingsStore, AbsentKeysReadAsTheTableDefaults) {
    MapBackend backend;
    SettingsStore store(backend);
    // Every Setting listed here is absent from the empty backend, so store.read must fall back to
    // the table default shown.
    const std::pair<Setting, const char*> defaults[] = {
        {Setting::Reading, "1"},     {Setting::X, "0"},
        {Setting::Y, "0"},           {Setting::XBackup, "0"},
        {Setting::YBackup, "0"},     {Setting::OnTop, "0"},
        {Setting::Alarm, "0"},       {Setting::AlarmTime, "12:00:00"},
        {Setting::IdleStandby, "0"}, {Setting::IdleLimit, "4"}};
    for (const auto& [setting, value] : defaults)
        EXPECT_EQ(store.read(setting), value) << settingInfo(setting).key;
}

TEST(SettingsStore, WritesLandUnderSectionAndKey) {
    MapBackend backend;
    SettingsStore store(backend);
    store.write(Setting::AlarmTime, "07:05:00");
    store.write(Setting::Reading, "2");
    // The backend keys are section and key joined by '/'; Setting::Reading, for example, lands
    // under Function/Function.
    EXPECT_EQ(backend.values.at("Optionen/Alarmzeit"), "07:05:00");
    EXPECT_EQ(backend.values.at("Function/Function"), "2");
    EXPECT_EQ(store.read(Setting::AlarmTime), "07:05:00");
}

TEST(SettingsStore, HoldsOnlyValuesThatAreStoredAlike) {
    MapBackend backend;
    SettingsStore store(backend);
    const SettingWrite defaults[] = {{Setting::X, "0"}, {Setting::Y, "0"}};
    // holds() looks at stored values, not at values read back, so defaults that come only from the
    // table do not count.
    EXPECT_FALSE(store.holds(defaults)) << "absent values read as defaults are not stored";
    store.write({{Setting::X, "4500"}, {Setting::Y, "3000"}});
    const SettingWrite place[] = {{Setting::X, "4500"}, {Setting::Y, "3000"}};
    const SettingWrite moved[] = {{Setting::X, "4500"}, {Setting::Y, "3015"}};
    EXPECT_TRUE(store.holds(place));
    EXPECT_FALSE(store.holds(moved));

    // A failed write stands: the values held may not be saved.
    backend.failWrites = true;
    // Once a write fails, holds() answers false even for X and Y, which were stored earlier. The
    // next successful write, here of Reading, makes it true again.
    store.write(Setting::Reading, "2");
    EXPECT_FALSE(store.holds(place));
    backend.failWrites = false;
    store.write(Setting::Reading, "2");
    EXPECT_TRUE(store.holds(place));
}

TEST(SettingsTable, EntriesAreInEnumOrder) {
    // Each entry's setting, cast to an index, must equal its position, so the enum value can index
    // the table directly.
    for (std::size_t i = 0; i < kSettingsTable.size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(kSettingsTable[i].setting), i);
}

} // namespace
} // namespace vekta
