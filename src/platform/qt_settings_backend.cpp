#include "platform/qt_settings_backend.h"

#include "settings/settings_file_check.h"
#include "settings/settings_table.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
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
    QFile file(path);
    if (file.size() > kLargestPlausibleFile || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    return isReadableSettingsText(std::string_view(text.constData(), std::size_t(text.size())));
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

} // namespace

std::unique_ptr<QSettings> openStore() {
    return std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope,
        QString::fromLatin1(kSettingsApplication.data(), qsizetype(kSettingsApplication.size())));
}

QtSettingsBackend::QtSettingsBackend(int resyncIntervalMs)
    : settings_(openStore()), resyncIntervalMs_(resyncIntervalMs) {
    // A store killed in the middle of a write can leave its lock file behind,
    // even empty, and QSettings would then wait until it is 30 s old. A lock
    // that a live process holds stays: its holder keeps a native lock on it.
    QLockFile(settings_->fileName() + QStringLiteral(".lock")).removeStaleLockFile();
    if (keepUnreadableFileAside(settings_->status() == QSettings::NoError, "the defaults"))
        settings_ = openStore();
    stamp_ = fileStamp();
    sinceSync_.start();
}

QtSettingsBackend::FileStamp QtSettingsBackend::fileStamp() const {
    if (path_.isEmpty())
        path_ = QFile::encodeName(settings_->fileName());
    struct stat info {};
    if (::stat(path_.constData(), &info) != 0)
        return {};
    return {static_cast<long long>(info.st_size), static_cast<long long>(info.st_mtim.tv_sec),
            static_cast<long long>(info.st_mtim.tv_nsec), static_cast<long long>(info.st_ino)};
}

bool QtSettingsBackend::keepUnreadableFileAside(bool parsedWithoutError, const char* goingOnWith) const {
    const QString path = settings_->fileName();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || (parsedWithoutError && readsWithoutLoss(path)))
        return false;
    const QString stamped = path + QStringLiteral(".unreadable-") +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A file kept aside in the same second has the name already: a number
    // follows, since the rename would not replace it.
    QString aside = stamped;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stamped + QStringLiteral("-%1").arg(n);
    if (!QFile::rename(path, aside)) {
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

void QtSettingsBackend::reopenKeepingValues() const {
    // The values are taken first: every QSettings of a file shares what was
    // read from it, and opening the fresh one reads the file again.
    std::vector<std::pair<QString, QVariant>> values;
    for (const QString& key : settings_->allKeys())
        values.emplace_back(key, settings_->value(key));
    settings_.reset();
    settings_ = openStore();
    for (const auto& [key, value] : values)
        settings_->setValue(key, value);
}

void QtSettingsBackend::takeInOutsideChange() const {
    const FileStamp stamp = fileStamp();
    if (stamp == stamp_)
        return;
    // The current QSettings has not read the changed file yet: it still
    // holds the values from before the change, which are written anew when
    // the changed file has to go aside.
    if (keepUnreadableFileAside(true, "the settings it had before the change"))
        reopenKeepingValues();
    settings_->sync();
    stamp_ = fileStamp();
    cache_.clear();
}

void QtSettingsBackend::resyncIfDue() const {
    if (sinceSync_.elapsed() < resyncIntervalMs_)
        return;
    sinceSync_.restart();
    takeInOutsideChange();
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
    std::optional<std::string> text = textOf(settings_->value(keyPath(section, key)));
    cache_.emplace(std::move(path), text);
    return text;
}

bool QtSettingsBackend::writeAll(std::span<const SettingsEntry> entries) {
    // A write never replaces a file changed into one that cannot be read,
    // and a failure of an earlier write (the folder was read-only for a
    // while) does not count against this one.
    takeInOutsideChange();
    if (settings_->status() != QSettings::NoError)
        reopenKeepingValues();
    // All values go to the file in one sync, which replaces the file at
    // once: a crash leaves either all of them or none.
    for (const SettingsEntry& e : entries)
        settings_->setValue(keyPath(e.section, e.key),
                           QString::fromUtf8(e.value.data(), qsizetype(e.value.size())));
    settings_->sync();
    stamp_ = fileStamp();
    sinceSync_.restart();
    // What was entered counts for the running program even when the file
    // could not take it.
    for (const SettingsEntry& e : entries)
        cache_[std::string(e.section).append(1, '/').append(e.key)] = std::string(e.value);
    const bool saved = settings_->status() == QSettings::NoError;
    if (!saved && !toldWriteFailure_) {
        toldWriteFailure_ = true;
        std::fprintf(stderr, "vekta-dezez: settings cannot be saved to %s\n",
                     qPrintable(settings_->fileName()));
    }
    return saved;
}

} // namespace vekta
