#pragma once

#include <functional>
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

    // A store that reads its values in the background may start before they
    // have come: until then every read answers what the program wrote since,
    // or nothing. True while the values are still to come: `whenRead` is then
    // called once when they have been read, from the store's own thread and
    // with the store held, so it may only pass the word on. False, and
    // `whenRead` is not kept, when they are known already. An empty
    // function cancels a call still to come.
    virtual bool valuesToCome(std::function<void()> whenRead) {
        (void)whenRead;
        return false;
    }

    // A change the store took could not be made durable, and no write has
    // made it so since: values read from the store may not be in it.
    virtual bool failureStands() const { return false; }

    // Creates or replaces one value.
    bool write(std::string_view section, std::string_view key, std::string_view value) {
        const SettingsEntry entry{section, key, value};
        return writeAll(std::span(&entry, 1));
    }
};

} // namespace vekta
