/*
 * Maps each table setting to its section and key through settingInfo and passes reads and writes
 * to the backend, returning the table's default when a key is absent. The batched write puts every
 * value into one entries list, so the backend gets the whole set in a single writeAll call.
 */
#include "settings/settings_store.h"

#include <algorithm>
#include <vector>

namespace vekta {

std::string SettingsStore::read(Setting s) const {
    const SettingInfo& info = settingInfo(s);
    if (auto value = backend_.read(info.section, info.key))
        return *value;
    return std::string(info.defaultValue);
}

bool SettingsStore::write(Setting s, std::string_view value) {
    const SettingInfo& info = settingInfo(s);
    return backend_.write(info.section, info.key, value);
}

bool SettingsStore::holds(std::span<const SettingWrite> values) const {
    return !backend_.failureStands() &&
           std::all_of(values.begin(), values.end(), [this](const SettingWrite& w) {
               const SettingInfo& info = settingInfo(w.setting);
               // An absent key reads as nullopt, which never equals a value, so a setting that is
               // not yet saved counts as not held.
               return backend_.read(info.section, info.key) == w.value;
           });
}

bool SettingsStore::write(std::span<const SettingWrite> values) {
    std::vector<SettingsEntry> entries;
    entries.reserve(values.size());
    for (const SettingWrite& w : values) {
        const SettingInfo& info = settingInfo(w.setting);
        entries.push_back({info.section, info.key, w.value});
    }
    return backend_.writeAll(entries);
}

} // namespace vekta
