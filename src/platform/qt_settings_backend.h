#pragma once

#include "platform/settings_backend.h"

#include <QSettings>

namespace vekta {

// The per-user store through QSettings' native format: on Linux the INI file
// $XDG_CONFIG_HOME/Vekta_Devur.conf (~/.config when unset), on Windows the
// registry key HKEY_CURRENT_USER\Software\Vekta_Devur. QSettings replaces the
// file atomically (a temporary file renamed over it), so a crash in the middle
// of a write leaves either the old file or the new one.
class QtSettingsBackend : public SettingsBackend {
public:
    QtSettingsBackend();

    std::optional<std::string> read(std::string_view section, std::string_view key) const override;
    bool write(std::string_view section, std::string_view key, std::string_view value) override;

    QString fileName() const { return settings_.fileName(); }

private:
    mutable QSettings settings_;
};

} // namespace vekta
