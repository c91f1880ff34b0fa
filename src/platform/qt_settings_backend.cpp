#include "platform/qt_settings_backend.h"

#include "clock/settings_file_check.h"
#include "clock/settings_table.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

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
    keepUnreadableFileAside();
    sinceSync_.start();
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
    const QString aside = path + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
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
    // Without pending writes this only looks at the file and reads it again
    // when it changed.
    settings_->sync();
    sinceSync_.restart();
}

std::optional<std::string> QtSettingsBackend::read(std::string_view section,
                                                   std::string_view key) const {
    resyncIfDue();
    const QVariant value = settings_->value(keyPath(section, key));
    if (!value.isValid())
        return std::nullopt;
    // A value edited by hand as 1,5 comes back as a list; every value is one
    // text, so the list is joined back to what stood in the file.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).toStdString();
    return value.toString().toStdString();
}

bool QtSettingsBackend::write(std::string_view section, std::string_view key,
                              std::string_view value) {
    settings_->setValue(keyPath(section, key),
                       QString::fromUtf8(value.data(), qsizetype(value.size())));
    settings_->sync();
    sinceSync_.restart();
    return settings_->status() == QSettings::NoError;
}

} // namespace vekta
