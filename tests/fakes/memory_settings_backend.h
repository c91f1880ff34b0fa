#pragma once

#include "settings/settings_backend.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vekta::test {

// An in-memory settings store. It records every value written in order, and
// how many values each change held, and can be told to refuse writes, as a
// full or read-only configuration folder would. Its values can also come
// late, as from a file that did not answer at the start.
class MemorySettingsBackend : public SettingsBackend {
  public:
    std::map<std::string, std::string> values; // "Section/Key" -> text
    std::vector<std::pair<std::string, std::string>> writes;
    std::vector<std::size_t> changeSizes; // values per change, in order
    bool failWrites = false;
    // Values still to come, and whom to tell when they do.
    std::optional<std::map<std::string, std::string>> toCome;
    std::function<void()> whenRead;

    // The values to come count under what was written meanwhile.
    void arrive() {
        for (const auto& [key, value] : *toCome)
            values.emplace(key, value);
        toCome.reset();
        if (whenRead)
            std::exchange(whenRead, nullptr)();
    }

    bool valuesToCome(std::function<void()> call) override {
        if (!toCome)
            return false;
        whenRead = std::move(call);
        return true;
    }

    void set(const std::string& sectionAndKey, const std::string& value) {
        values[sectionAndKey] = value;
    }

    std::optional<std::string> read(std::string_view section, std::string_view key) const override {
        const auto it = values.find(path(section, key));
        if (it == values.end())
            return std::nullopt;
        return it->second;
    }

    bool failureStands() const override { return lastFailed_; }

    bool writeAll(std::span<const SettingsEntry> entries) override {
        changeSizes.push_back(entries.size());
        for (const SettingsEntry& e : entries)
            writes.emplace_back(path(e.section, e.key), std::string(e.value));
        lastFailed_ = failWrites;
        if (failWrites)
            return false;
        for (const SettingsEntry& e : entries)
            values[path(e.section, e.key)] = std::string(e.value);
        return true;
    }

  private:
    bool lastFailed_ = false;
    static std::string path(std::string_view section, std::string_view key) {
        return std::string(section) + "/" + std::string(key);
    }
};

} // namespace vekta::test
