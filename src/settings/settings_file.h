#pragma once

#include "settings/settings_backend.h"

#include <chrono>
#include <map>
#include <span>
#include <string>

namespace vekta {

// The settings file as the thread that keeps it sees it. Every call may
// wait for the file system (a stalled network home) and so must never run
// on the user-interface thread.
class SettingsFile {
  public:
    virtual ~SettingsFile() = default;
    // Every value held now, by "section/key".
    virtual std::map<std::string, std::string> values() const = 0;
    // Takes in a change of the file made by someone else since the last
    // look. True when the values may have changed.
    virtual bool takeInOutsideChange() = 0;
    // Waits up to `within` for the lock that guards the file's writes. True
    // when no other live process holds it now (or when a write would fail
    // for another reason, which the write then reports).
    virtual bool lockFree(std::chrono::milliseconds within) = 0;
    // Creates or replaces the values as one change; false when they could
    // not be made durable.
    virtual bool writeAll(std::span<const SettingsEntry> entries) = 0;
};

} // namespace vekta
