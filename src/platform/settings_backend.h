#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vekta {

// The per-user persistent store of text values, addressed by section and key.
class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;
    // The stored text, or nothing when the key is absent.
    virtual std::optional<std::string> read(std::string_view section,
                                             std::string_view key) const = 0;
    // Creates or replaces a value. False when it could not be made durable.
    virtual bool write(std::string_view section, std::string_view key,
                       std::string_view value) = 0;
};

} // namespace vekta
