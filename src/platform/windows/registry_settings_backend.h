#pragma once

#include "settings/settings_backend.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <string>
#include <unordered_map>

namespace vekta {

// The per-user store in the registry through QSettings' native format:
// HKEY_CURRENT_USER\Software\Vekta_Devur, one subkey per section ("Function",
// "Position", "Optionen"), every value a text (REG_SZ).
//
// The registry itself keeps each value whole, and it is shared at once with
// every reader; there is no file to move aside. A value someone changed to
// another type by hand is read as its text: a number as its digits, a list
// of texts (REG_MULTI_SZ) joined with commas, as the Linux store reads a
// value written as a list. A write that the registry refuses (a key the
// user may not write) is reported once on stderr, and the values written go
// on counting for the running program.
class RegistrySettingsBackend : public SettingsBackend {
  public:
    // `key` is the registry path below HKEY_CURRENT_USER; tests use a key
    // of their own.
    explicit RegistrySettingsBackend(const QString& key = defaultKey());

    static QString defaultKey();

    std::optional<std::string> read(std::string_view section, std::string_view key) const override;
    bool writeAll(std::span<const SettingsEntry> entries) override;
    using SettingsBackend::write;

    // The registry path: "HKEY_CURRENT_USER\Software\Vekta_Devur".
    QString fileName() const { return key_; }

  private:
    QString key_;
    std::unique_ptr<QSettings> settings_;
    // What the program wrote that the registry refused, by "section/key".
    std::unordered_map<std::string, std::string> unsaved_;
    bool toldWriteFailure_ = false;
};

} // namespace vekta
