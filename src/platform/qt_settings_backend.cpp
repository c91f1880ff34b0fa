#include "platform/qt_settings_backend.h"

#include "clock/settings_file_check.h"
#include "clock/settings_table.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>

#include <cstdio>
#include <sys/stat.h>

namespace vekta {
namespace {

QString keyPath(std::string_view section, std::string_view key) {
    return QString::fromUtf8(section.data(), qsizetype(section.size())) + QLatin1Char('/') +
           QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// A settings file larger than this is surely not ours; it is kept aside too.
constexpr qint64 kLargestPlausibleFile = 1024 * 1024;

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
    keepUnreadableFileAside();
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

void QtSettingsBackend::keepUnreadableFileAside() {
    const QString path = settings_->fileName();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return;
    bool readable = settings_->status() == QSettings::NoError && info.size() <= kLargestPlausibleFile;
    if (readable) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll();
            readable = isReadableSettingsText(std::string_view(text.constData(), std::size_t(text.size())));
        }
    }
    if (readable)
        return;
    const QString stamped = path + QStringLiteral(".unreadable-") +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A file kept aside in the same second has the name already: a number
    // follows, since the rename would not replace it.
    QString aside = stamped;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stamped + QStringLiteral("-%1").arg(n);
    if (QFile::rename(path, aside)) {
        keptAside_ = aside;
        std::fprintf(stderr,
                     "vekta-dezez: settings file %s could not be read; moved it aside to %s and "
                     "started with the defaults\n",
                     qPrintable(path), qPrintable(aside));
        settings_ = openStore();
    } else {
        std::fprintf(stderr, "vekta-dezez: settings file %s could not be read\n", qPrintable(path));
    }
}

void QtSettingsBackend::resyncIfDue() const {
    if (sinceSync_.elapsed() < resyncIntervalMs_)
        return;
    sinceSync_.restart();
    const FileStamp stamp = fileStamp();
    if (stamp == stamp_)
        return;
    stamp_ = stamp;
    settings_->sync();
    cache_.clear();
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
    const QVariant value = settings_->value(keyPath(section, key));
    if (value.isValid()) {
        // A value edited by hand as 1,5 comes back as a list; every value is
        // one text, so the list is joined back to what stood in the file.
        if (value.userType() == QMetaType::QStringList)
            text = value.toStringList().join(QLatin1Char(',')).toStdString();
        else
            text = value.toString().toStdString();
    }
    cache_.emplace(std::move(path), text);
    return text;
}

bool QtSettingsBackend::write(std::string_view section, std::string_view key,
                              std::string_view value) {
    settings_->setValue(keyPath(section, key),
                       QString::fromUtf8(value.data(), qsizetype(value.size())));
    settings_->sync();
    stamp_ = fileStamp();
    sinceSync_.restart();
    // What was entered counts for the running program even when the file
    // could not take it.
    cache_[std::string(section).append(1, '/').append(key)] = std::string(value);
    const bool saved = settings_->status() == QSettings::NoError;
    if (!saved && !toldWriteFailure_) {
        toldWriteFailure_ = true;
        std::fprintf(stderr, "vekta-dezez: settings cannot be saved to %s\n",
                     qPrintable(settings_->fileName()));
    }
    return saved;
}

} // namespace vekta
