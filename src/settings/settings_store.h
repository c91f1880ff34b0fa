#pragma once

#include "settings/settings_backend.h"
#include "settings/settings_table.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace vekta {

// One setting of the table with the text to store for it.
struct SettingWrite {
    Setting setting;
    std::string value;

    friend bool operator==(const SettingWrite&, const SettingWrite&) = default;
};

// Reads and writes the settings of the table by name. Every read names the
// table's default; a write reports whether the values reached the store.
class SettingsStore {
  public:
    explicit SettingsStore(SettingsBackend& backend) : backend_(backend) {}

    std::string read(Setting s) const;
    bool write(Setting s, std::string_view value);
    // Writes the values together, in the order given: a crash leaves the
    // store with all of them or with none, never a part of the set.
    bool write(std::span<const SettingWrite> values);
    bool write(std::initializer_list<SettingWrite> values) {
        return write(std::span(values.begin(), values.size()));
    }
    // Whether the store holds every one of these values already, saved; a
    // setting that is absent (read as its default) is not held, and nothing
    // is while a failed write stands (writing again saves what failed).
    bool holds(std::span<const SettingWrite> values) const;

  private:
    SettingsBackend& backend_;
};

} // namespace vekta
