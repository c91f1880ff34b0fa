#include "platform/qt/qt_settings_backend.h"

#include "settings/settings_file_check.h"
#include "settings/settings_table.h"

#include "platform/linux/regular_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace vekta {
namespace {

QString keyPath(std::string_view section, std::string_view key) {
    return QString::fromUtf8(section.data(), qsizetype(section.size())) + QLatin1Char('/') +
           QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// A settings file larger than this is surely not ours; it is kept aside too.
constexpr qint64 kLargestPlausibleFile = 1024 * 1024;

bool readsWithoutLoss(const QString& path) {
    const FileContents file = readRegularFile(path, kLargestPlausibleFile);
    return file.status == FileContents::Read &&
           isReadableSettingsText(
               std::string_view(file.bytes.constData(), std::size_t(file.bytes.size())));
}

// Where QSettings keeps the user's file, found without letting it open that
// file: a store under a name no file has reports the folder (and follows
// QSettings::setPath, as tests use it).
QString userSettingsPath() {
    const QString probe = QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                    QStringLiteral("Vekta_Devur.conf.no-such-file"))
                              .fileName();
    return QFileInfo(probe).absolutePath() + QLatin1Char('/') +
           QString::fromLatin1(kSettingsApplication.data(),
                               qsizetype(kSettingsApplication.size())) +
           QStringLiteral(".conf");
}

// The stored text of a value. A value edited by hand as 1,5 comes back as a
// list, of texts or, when an item begins with "@", of values; every value is
// one text, so the list is joined back to what stood in the file.
std::optional<std::string> textOf(const QVariant& value) {
    if (!value.isValid())
        return std::nullopt;
    if (value.userType() == QMetaType::QStringList || value.userType() == QMetaType::QVariantList)
        return value.toStringList().join(QLatin1Char(',')).toStdString();
    return value.toString().toStdString();
}

std::unique_ptr<QSettings> openStore(const QString& path) {
    return std::make_unique<QSettings>(path, QSettings::NativeFormat);
}

QString lockPath(const QString& path) {
    return path + QStringLiteral(".lock");
}

} // namespace

QtSettingsBackend::QtSettingsBackend(int resyncIntervalMs)
    : path_(userSettingsPath()), resyncIntervalMs_(resyncIntervalMs) {
    // The alarm and the rest are the user's alone: a new folder is made
    // 0700 and a new file 0600 whatever the umask. QSettings writes the file
    // anew through a temporary one that takes over the old file's mode.
    if (makePrivateFolders(QFileInfo(path_).absolutePath()))
        createPrivateFile(path_);
    if (clearTheWay("the defaults") != Way::Blocked) {
        settings_ = openStore(path_);
        // A store killed in the middle of a write can leave its lock file
        // behind, even empty, and QSettings would then wait until it is 30 s
        // old. A lock that a live process holds stays: its holder keeps a
        // native lock on it.
        QLockFile(lockPath(path_)).removeStaleLockFile();
        if (keepUnreadableFileAside(settings_->status() == QSettings::NoError, "the defaults"))
            settings_ = openStore(path_);
    }
    stamp_ = fileStamp();
    sinceSync_.start();
}

QString QtSettingsBackend::moveAside(const QString& path) const {
    const QString stamped =
        path + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A file kept aside in the same second has the name already: a number
    // follows, since the rename would not replace it.
    QString aside = stamped;
    for (int n = 2; pathKind(aside) != PathKind::Absent; ++n)
        aside = stamped + QStringLiteral("-%1").arg(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return {};
    // The file written in its place is the user's alone too.
    if (path == path_)
        createPrivateFile(path_);
    return aside;
}

QtSettingsBackend::Way QtSettingsBackend::clearTheWay(const char* goingOnWith) const {
    Way way = Way::Clear;
    for (const bool lock : {false, true}) {
        const QString path = lock ? lockPath(path_) : path_;
        const PathKind kind = pathKind(path);
        if (!isSpecial(kind))
            continue;
        const char* what = lock ? "settings lock file" : "settings file";
        const QString aside = moveAside(path);
        if (aside.isEmpty()) {
            if (!toldBlocked_)
                std::fprintf(stderr,
                             "vekta-dezez: %s %s is %s and cannot be moved aside; settings are "
                             "not saved\n",
                             what, qPrintable(path), describe(kind));
            // That line says the settings are not saved: the failed writes
            // need no line of their own.
            toldBlocked_ = toldWriteFailure_ = true;
            return Way::Blocked;
        }
        if (!lock)
            keptAside_ = aside;
        std::fprintf(stderr, "vekta-dezez: %s %s is %s; moved it aside to %s and went on with %s\n",
                     what, qPrintable(path), describe(kind), qPrintable(aside),
                     lock ? "a new lock" : goingOnWith);
        way = Way::ClearedNow;
    }
    return way;
}

bool QtSettingsBackend::openWhenClear(const char* goingOnWith) const {
    if (settings_)
        return true;
    if (clearTheWay(goingOnWith) == Way::Blocked)
        return false;
    settings_ = openStore(path_);
    if (keepUnreadableFileAside(settings_->status() == QSettings::NoError, goingOnWith))
        settings_ = openStore(path_);
    for (const auto& [key, value] : held_)
        settings_->setValue(key, value);
    held_.clear();
    // Keys read as absent meanwhile may be in the file now.
    cache_.clear();
    return true;
}

QtSettingsBackend::FileStamp QtSettingsBackend::fileStamp() const {
    if (nativePath_.isEmpty())
        nativePath_ = QFile::encodeName(path_);
    struct stat info {};
    if (::stat(nativePath_.constData(), &info) != 0)
        return {};
    return {static_cast<long long>(info.st_size), static_cast<long long>(info.st_mtim.tv_sec),
            static_cast<long long>(info.st_mtim.tv_nsec), static_cast<long long>(info.st_ino)};
}

bool QtSettingsBackend::keepUnreadableFileAside(bool parsedWithoutError,
                                                const char* goingOnWith) const {
    const QString& path = path_;
    if (pathKind(path) != PathKind::Regular || (parsedWithoutError && readsWithoutLoss(path)))
        return false;
    const QString aside = moveAside(path);
    if (aside.isEmpty()) {
        std::fprintf(stderr, "vekta-dezez: settings file %s could not be read\n", qPrintable(path));
        return false;
    }
    keptAside_ = aside;
    std::fprintf(stderr,
                 "vekta-dezez: settings file %s could not be read; moved it aside to %s and "
                 "went on with %s\n",
                 qPrintable(path), qPrintable(aside), goingOnWith);
    return true;
}

void QtSettingsBackend::letGoOfStore() const {
    if (!settings_)
        return;
    // Nothing may open the file now: the values wait in memory. The store
    // has no change left to write, so closing it does not touch the file.
    for (const QString& key : settings_->allKeys())
        held_.emplace_back(key, settings_->value(key));
    settings_.reset();
}

void QtSettingsBackend::reopenKeepingValues() const {
    // The values are taken first: every QSettings of a file shares what was
    // read from it, and opening the fresh one reads the file again.
    std::vector<std::pair<QString, QVariant>> values;
    for (const QString& key : settings_->allKeys())
        values.emplace_back(key, settings_->value(key));
    settings_.reset();
    settings_ = openStore(path_);
    for (const auto& [key, value] : values)
        settings_->setValue(key, value);
}

bool QtSettingsBackend::lookForOutsideChange() const {
    const FileStamp stamp = fileStamp();
    if (stamp == stamp_ || !settings_)
        return false;
    // The current QSettings has not read the changed file yet: it still
    // holds the values from before the change, which are written anew when
    // the changed file has to go aside.
    const char* goingOn = "the settings it had before the change";
    switch (clearTheWay(goingOn)) {
    case Way::Blocked:
        letGoOfStore();
        stamp_ = stamp;
        return true;
    case Way::ClearedNow:
        reopenKeepingValues();
        break;
    case Way::Clear:
        if (keepUnreadableFileAside(true, goingOn))
            reopenKeepingValues();
        break;
    }
    syncStore();
    stamp_ = fileStamp();
    cache_.clear();
    return true;
}

void QtSettingsBackend::syncStore() const {
    settings_->sync();
    // QSettings also queues a sync of its own for every change; it would
    // open the file again later, unchecked. The change is on disk already.
    QCoreApplication::removePostedEvents(settings_.get(), QEvent::UpdateRequest);
}

void QtSettingsBackend::resyncIfDue() const {
    if (sinceSync_.elapsed() < resyncIntervalMs_)
        return;
    sinceSync_.restart();
    lookForOutsideChange();
}

std::optional<std::string> QtSettingsBackend::read(std::string_view section,
                                                   std::string_view key) const {
    // The watchers read four values several times a second: they come from
    // memory, and the file is only looked at again once per resync interval.
    resyncIfDue();
    std::string path;
    path.reserve(section.size() + key.size() + 1);
    path.append(section).append(1, '/').append(key);
    if (const auto cached = cache_.find(path); cached != cache_.end())
        return cached->second;
    std::optional<std::string> text;
    if (settings_)
        text = textOf(settings_->value(keyPath(section, key)));
    cache_.emplace(std::move(path), text);
    return text;
}

bool QtSettingsBackend::writeAll(std::span<const SettingsEntry> entries) {
    // A write never replaces a file changed into one that cannot be read,
    // and a failure of an earlier write (the folder was read-only for a
    // while) does not count against this one.
    lookForOutsideChange();
    // What was entered counts for the running program even when the file
    // could not take it.
    for (const SettingsEntry& e : entries)
        cache_[std::string(e.section).append(1, '/').append(e.key)] = std::string(e.value);
    bool saved = false;
    const char* goingOn = "the settings it had";
    const Way way =
        settings_ ? clearTheWay(goingOn) : (openWhenClear(goingOn) ? Way::Clear : Way::Blocked);
    if (way == Way::Blocked) {
        letGoOfStore();
        for (const SettingsEntry& e : entries)
            held_.emplace_back(keyPath(e.section, e.key),
                               QString::fromUtf8(e.value.data(), qsizetype(e.value.size())));
    } else {
        if (way == Way::ClearedNow || settings_->status() != QSettings::NoError)
            reopenKeepingValues();
        // All values go to the file in one sync, which replaces the file at
        // once: a crash leaves either all of them or none. A full disk
        // leaves the old file as it was, and the values stay in the store
        // for the next write.
        for (const SettingsEntry& e : entries)
            settings_->setValue(keyPath(e.section, e.key),
                                QString::fromUtf8(e.value.data(), qsizetype(e.value.size())));
        syncStore();
        saved = settings_->status() == QSettings::NoError;
    }
    stamp_ = fileStamp();
    sinceSync_.restart();
    if (!saved && !toldWriteFailure_) {
        toldWriteFailure_ = true;
        std::fprintf(stderr, "vekta-dezez: settings cannot be saved to %s\n", qPrintable(path_));
    }
    return saved;
}

} // namespace vekta

namespace vekta {

std::map<std::string, std::string> QtSettingsBackend::values() const {
    std::map<std::string, std::string> all;
    if (settings_) {
        for (const QString& key : settings_->allKeys())
            if (auto text = textOf(settings_->value(key)))
                all[key.toStdString()] = std::move(*text);
    }
    // What waits in memory while the file's place is blocked comes last:
    // it is newer than anything the store held.
    for (const auto& [key, value] : held_)
        if (auto text = textOf(value))
            all[key.toStdString()] = std::move(*text);
    return all;
}

bool QtSettingsBackend::takeInOutsideChange() {
    sinceSync_.restart();
    return lookForOutsideChange();
}

bool QtSettingsBackend::lockFree(std::chrono::milliseconds within) {
    // Something in the lock file's place that must not be opened is the
    // write's to deal with.
    const QString path = lockPath(path_);
    if (isSpecial(pathKind(path)))
        return true;
    QLockFile lock(path);
    // A lock left behind by a process that is gone is taken over, as
    // QSettings itself would; a live holder's lock is waited for. It is let
    // go at once: QSettings takes it again for its write, which waits
    // without a deadline should another program take it in between, but
    // only ever on the store's own thread.
    if (lock.tryLock(int(within.count()))) {
        lock.unlock();
        return true;
    }
    // A folder that cannot be written makes the write fail: it says so.
    return lock.error() != QLockFile::LockFailedError;
}

QString QtSettingsBackend::expectedPath() {
    // What QSettings' native user scope uses on this system, without its
    // look at the folder.
    return QFileInfo(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QLatin1Char('/') +
                     QString::fromLatin1(kSettingsApplication.data(),
                                         qsizetype(kSettingsApplication.size())) +
                     QStringLiteral(".conf"))
        .absoluteFilePath();
}

} // namespace vekta
