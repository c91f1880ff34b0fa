#include "platform/dbus/accessibility_bus_check.h"

#include "platform/dbus/bus_answer_check.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QVariantMap>

#include <cstdio>

namespace vekta {
namespace {

bool screenReaderWanted(const QDBusMessage& status) {
    if (status.arguments().isEmpty())
        return false;
    QVariantMap properties;
    status.arguments().constFirst().value<QDBusArgument>() >> properties;
    return properties.value(QStringLiteral("IsEnabled")).toBool() ||
           properties.value(QStringLiteral("ScreenReaderEnabled")).toBool();
}

// Qt joins the accessibility bus, a bus daemon of its own, from the event
// loop once it has its address, and waits there for the daemon. A daemon
// that does not answer in time is not joined: the clock runs without a
// screen reader rather than stand still.
void keepFromASilentAccessibilityBus(QDBusConnection& bus, std::chrono::milliseconds deadline) {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    ask.setAutoStartService(false);
    QDBusPendingCall answer = bus.asyncCall(ask, int(deadline.count()));
    answer.waitForFinished(); // no longer than the deadline
    const QList<QVariant> arguments = answer.reply().arguments();
    if (answer.isError() || arguments.isEmpty())
        return; // Qt's own question fails the same way, and waits for nothing
    const std::string address = arguments.constFirst().toString().toStdString();
    if (checkBusAnswers(address, deadline) != BusAnswer::Silent)
        return;
    std::fprintf(stderr,
                 "vekta-dezez: the accessibility bus does not answer; going on without it\n");
    qputenv("AT_SPI_BUS_ADDRESS", kClosedBusAddress);
}

} // namespace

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
    else if (!answer.isError() && screenReaderWanted(answer.reply()))
        keepFromASilentAccessibilityBus(bus, deadline);
}

} // namespace vekta
