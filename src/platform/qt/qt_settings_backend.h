#pragma once

#include "settings/settings_backend.h"
#include "settings/settings_file.h"

#include <QElapsedTimer>
#include <QSettings>

#include <chrono>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vekta {

// The per-user store through QSettings' native format: the INI file
// $XDG_CONFIG_HOME/Vekta_Devur.conf (~/.config when unset).
//
// QSettings replaces the file atomically (a temporary file renamed over it),
// so a crash in the middle of a write leaves either the old file or the new
// one. Reads come from memory; the file is looked at again at most once per
// resync interval, so an edit by hand takes effect within that time. A file
// that could not be read without loss is moved aside before any write could
// replace it: at start-up the store then starts empty, with the defaults; a
// file damaged while the program runs is replaced by the values the program
// had before the damage.
//
// Only a regular file is ever opened: the file and its lock file are looked
// at before QSettings touches them. A FIFO, socket, device or a link to
// nothing in their place is moved aside like an unreadable file; when it
// cannot be moved, the values stay in memory and every write fails until
// the way is clear again.
//
// Every call may wait for the file system, and a write for the lock of
// another live process: the running program keeps this store on a thread
// of its own (BackgroundSettings) and asks it only through that.
class QtSettingsBackend : public SettingsBackend, public SettingsFile {
  public:
    explicit QtSettingsBackend(int resyncIntervalMs = 1000);

    std::optional<std::string> read(std::string_view section, std::string_view key) const override;
    bool writeAll(std::span<const SettingsEntry> entries) override;
    using SettingsBackend::write;

    std::map<std::string, std::string> values() const override;
    // Looks at once, whatever the resync interval.
    bool takeInOutsideChange() override;
    bool lockFree(std::chrono::milliseconds within) override;

    // Where the user's file is, worked out without touching the file system
    // (a stalled network home would hold the caller up): the folder of
    // QSettings' user scope, $XDG_CONFIG_HOME or ~/.config.
    static QString expectedPath();

    QString fileName() const { return path_; }
    // Where an unreadable file was kept, or empty.
    QString keptAside() const { return keptAside_; }

  private:
    enum class Way { Clear, ClearedNow, Blocked };
    // Moves anything that is not a regular file out of the place of the
    // settings file and of its lock file, saying so on stderr. Blocked when
    // something stays there that QSettings must not open.
    Way clearTheWay(const char* goingOnWith) const;
    // Renames `path` to a free name beside it; the name, or empty.
    QString moveAside(const QString& path) const;
    // Opens the store once the way is clear, with the values held in memory
    // meanwhile; false while it is still blocked.
    bool openWhenClear(const char* goingOnWith) const;
    // Closes the store, keeping its values in memory.
    void letGoOfStore() const;
    // Moves an unreadable file aside and says so on stderr, naming what the
    // store goes on with; true when it did.
    bool keepUnreadableFileAside(bool parsedWithoutError, const char* goingOnWith) const;
    // Writes what changed and reads what others changed, at once.
    void syncStore() const;
    void resyncIfDue() const;
    // Takes in a change of the file made by someone else since it was last
    // looked at. A file changed into one that cannot be read without loss
    // is moved aside, and the values the program had are written anew.
    // True when the file had changed.
    bool lookForOutsideChange() const;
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

    QString path_;
    // Null while something that must not be opened stands in the way.
    mutable std::unique_ptr<QSettings> settings_;
    // What the program wrote while the store could not be opened.
    mutable std::vector<std::pair<QString, QVariant>> held_;
    mutable QElapsedTimer sinceSync_;
    int resyncIntervalMs_;
    mutable QString keptAside_;
    // The values read so far, by "section/key"; emptied when the file changed.
    mutable std::unordered_map<std::string, std::optional<std::string>> cache_;
    mutable FileStamp stamp_;
    mutable QByteArray nativePath_;
    mutable bool toldWriteFailure_ = false;
    mutable bool toldBlocked_ = false;
};

} // namespace vekta
