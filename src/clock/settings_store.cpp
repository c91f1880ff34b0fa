/*
 * Maps each setting to its section and key and passes the call on to the backend.
 */
#include "clock/settings_store.h"

namespace vekta {

std::string SettingsStore::read(Setting s) const {
    const SettingInfo& info = settingInfo(s);
    // A value the backend does not hold gives the table's default.
    if (auto value = backend_.read(info.section, info.key))
        return *value;
    return std::string(info.defaultValue);
}

bool SettingsStore::write(Setting s, std::string_view value) {
    const SettingInfo& info = settingInfo(s);
    return backend_.write(info.section, info.key, value);
}

} // namespace vekta
