#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vekta {

// One value of the store, addressed by section and key.
struct SettingsEntry {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// The per-user persistent store of text values, addressed by section and key.
class SettingsBackend {
  public:
    virtual ~SettingsBackend() = default;
    // The stored text, or nothing when the key is absent.
    virtual std::optional<std::string> read(std::string_view section,
                                            std::string_view key) const = 0;
    // Creates or replaces the values as one change: after a crash the store
    // holds either all of them or none. False when they could not be made
    // durable; the running program still reads what was entered.
    virtual bool writeAll(std::span<const SettingsEntry> entries) = 0;

    // Creates or replaces one value.
    bool write(std::string_view section, std::string_view key, std::string_view value) {
        const SettingsEntry entry{section, key, value};
        return writeAll(std::span(&entry, 1));
    }
};

} // namespace vekta
