#include "platform/qt_settings_backend.h"

#include "clock/settings_table.h"

#include <QStringList>

namespace vekta {
namespace {

QString keyPath(std::string_view section, std::string_view key) {
    return QString::fromUtf8(section.data(), qsizetype(section.size())) + QLatin1Char('/') +
           QString::fromUtf8(key.data(), qsizetype(key.size()));
}

} // namespace

QtSettingsBackend::QtSettingsBackend()
    : settings_(QSettings::NativeFormat, QSettings::UserScope,
                QString::fromLatin1(kSettingsApplication.data(), qsizetype(kSettingsApplication.size()))) {}

std::optional<std::string> QtSettingsBackend::read(std::string_view section,
                                                   std::string_view key) const {
    const QVariant value = settings_.value(keyPath(section, key));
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
    settings_.setValue(keyPath(section, key),
                       QString::fromUtf8(value.data(), qsizetype(value.size())));
    settings_.sync();
    return settings_.status() == QSettings::NoError;
}

} // namespace vekta
