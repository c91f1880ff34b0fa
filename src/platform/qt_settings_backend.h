#pragma once

#include "platform/settings_backend.h"

#include <QElapsedTimer>
#include <QSettings>

#include <memory>
#include <span>
#include <string>
#include <unordered_map>

namespace vekta {

// The per-user store through QSettings' native format: on Linux the INI file
// $XDG_CONFIG_HOME/Vekta_Devur.conf (~/.config when unset), on Windows the
// registry key HKEY_CURRENT_USER\Software\Vekta_Devur.
//
// QSettings replaces the file atomically (a temporary file renamed over it),
// so a crash in the middle of a write leaves either the old file or the new
// one. Reads come from memory; the file is looked at again at most once per
// resync interval, so an edit by hand takes effect within that time. A file
// that could not be read without loss is moved aside before any write could
// replace it: at start-up the store then starts empty, with the defaults; a
// file damaged while the program runs is replaced by the values the program
// had before the damage.
class QtSettingsBackend : public SettingsBackend {
public:
    explicit QtSettingsBackend(int resyncIntervalMs = 1000);

    std::optional<std::string> read(std::string_view section, std::string_view key) const override;
    bool writeAll(std::span<const SettingsEntry> entries) override;
    using SettingsBackend::write;

    QString fileName() const { return settings_->fileName(); }
    // Where an unreadable file was kept, or empty.
    QString keptAside() const { return keptAside_; }

private:
    // Moves an unreadable file aside and says so on stderr, naming what the
    // store goes on with; true when it did.
    bool keepUnreadableFileAside(bool parsedWithoutError, const char* goingOnWith) const;
    void resyncIfDue() const;
    // Takes in a change of the file made by someone else since it was last
    // looked at. A file changed into one that cannot be read without loss
    // is moved aside, and the values the program had are written anew.
    void takeInOutsideChange() const;
    // A fresh QSettings holding the values of the current one, so that an
    // error status of the old one does not stick to later writes.
    void reopenKeepingValues() const;
    // Size, modification time and inode of the file, to notice an edit by
    // hand or a file replaced by another program.
    struct FileStamp {
        long long size = -1, seconds = 0, nanoseconds = 0, inode = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    FileStamp fileStamp() const;

    mutable std::unique_ptr<QSettings> settings_;
    mutable QElapsedTimer sinceSync_;
    int resyncIntervalMs_;
    mutable QString keptAside_;
    // The values read so far, by "section/key"; emptied when the file changed.
    mutable std::unordered_map<std::string, std::optional<std::string>> cache_;
    mutable FileStamp stamp_;
    mutable QByteArray path_;
    bool toldWriteFailure_ = false;
};

} // namespace vekta
