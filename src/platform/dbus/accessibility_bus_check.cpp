#include "platform/dbus/accessibility_bus_check.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace vekta {

void keepAccessibilityFromWaiting(std::chrono::milliseconds deadline) {
    // Set by the user: Qt asks nothing then (a bus address of its own, or
    // accessibility always on).
    if (qEnvironmentVariableIsSet("AT_SPI_BUS_ADDRESS") ||
        qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    ask << QStringLiteral("org.a11y.Status");
    // Qt asks only a launcher that runs; so does this.
    ask.setAutoStartService(false);
    QDBusPendingCall answer = bus.asyncCall(ask, int(deadline.count()));
    answer.waitForFinished(); // no longer than the deadline
    const QDBusError::ErrorType error = answer.error().type();
    if (error == QDBusError::NoReply || error == QDBusError::Timeout ||
        error == QDBusError::TimedOut)
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

} // namespace vekta
