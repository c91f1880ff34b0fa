/*
 * Reads and writes settings through QSettings under "section/key" names. Writes the registry
 * refused are kept in a map that reads look at first, so the running program still sees its own
 * values. A write that succeeds drops its keys from that map. A write that fails records them
 * there, reports the failure once and replaces the QSettings object.
 */
#include "platform/windows/registry_settings_backend.h"

#include "settings/settings_table.h"

#include <QStringList>
#include <QVariant>

#include <cstdio>

namespace vekta {
namespace {

QString keyPath(std::string_view section, std::string_view key) {
    return QString::fromUtf8(section.data(), qsizetype(section.size())) + QLatin1Char('/') +
           QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// The same "section/key" form as keyPath, as a std::string key for unsaved_.
std::string mapKey(std::string_view section, std::string_view key) {
    return std::string(section).append(1, '/').append(key);
}

std::optional<std::string> textOf(const QVariant& value) {
    if (!value.isValid())
        return std::nullopt;
    // Example: a REG_MULTI_SZ holding "a" and "b" reads as "a,b".
    if (value.userType() == QMetaType::QStringList || value.userType() == QMetaType::QVariantList)
        return value.toStringList().join(QLatin1Char(',')).toStdString();
    return value.toString().toStdString();
}

} // namespace

QString RegistrySettingsBackend::defaultKey() {
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\") +
           QString::fromLatin1(kSettingsApplication.data(), qsizetype(kSettingsApplication.size()));
}

RegistrySettingsBackend::RegistrySettingsBackend(const QString& key)
    : key_(key), settings_(std::make_unique<QSettings>(key, QSettings::NativeFormat)) {}

std::optional<std::string> RegistrySettingsBackend::read(std::string_view section,
                                                         std::string_view key) const {
    if (const auto kept = unsaved_.find(mapKey(section, key)); kept != unsaved_.end())
        return kept->second;
    // Straight from the registry: a read there costs microseconds, and an
    // edit with regedit takes effect at once.
    return textOf(settings_->value(keyPath(section, key)));
}

bool RegistrySettingsBackend::writeAll(std::span<const SettingsEntry> entries) {
    for (const SettingsEntry& e : entries)
        settings_->setValue(keyPath(e.section, e.key),
                            QString::fromUtf8(e.value.data(), qsizetype(e.value.size())));
    // sync writes everything out and sets the status. That one status decides for the whole batch
    // whether its entries count as saved.
    settings_->sync();
    const bool saved = settings_->status() == QSettings::NoError;
    for (const SettingsEntry& e : entries) {
        // Once stored, the registry value serves reads again, so an edit made outside the program
        // is seen.
        if (saved)
            unsaved_.erase(mapKey(e.section, e.key));
        else
            unsaved_[mapKey(e.section, e.key)] = std::string(e.value);
    }
    if (!saved) {
        if (!toldWriteFailure_) {
            toldWriteFailure_ = true;
            std::fprintf(stderr, "vekta-dezez: settings cannot be saved to %s\n",
                         qPrintable(fileName()));
        }
        // A fresh QSettings: the error status of this one would stick to
        // every later write.
        settings_ = std::make_unique<QSettings>(key_, QSettings::NativeFormat);
    }
    return saved;
}

} // namespace vekta
