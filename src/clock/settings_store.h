#pragma once

#include "clock/settings_table.h"
#include "platform/settings_backend.h"

#include <string>
#include <string_view>

namespace vekta {

// Reads and writes the settings of the table by name. Every read names the
// table's default; a write reports whether the value reached the store.
class SettingsStore {
public:
    explicit SettingsStore(SettingsBackend& backend) : backend_(backend) {}

    std::string read(Setting s) const;
    bool write(Setting s, std::string_view value);

    SettingsBackend& backend() { return backend_; }

private:
    SettingsBackend& backend_;
};

} // namespace vekta
