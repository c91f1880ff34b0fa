#include "platform/dbus/session_bus_tray_hosts.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace vekta {
namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

SessionBusTrayHosts::SessionBusTrayHosts(QDBusConnection bus, std::chrono::milliseconds deadline,
                                         std::chrono::milliseconds askAgain)
    : bus_(std::move(bus)), deadline_(deadline) {
    askAgain_.setSingleShot(true);
    askAgain_.setInterval(askAgain);
    connect(&askAgain_, &QTimer::timeout, this, &SessionBusTrayHosts::ask);
}

SessionBusTrayHosts::~SessionBusTrayHosts() {
    stop();
}

void SessionBusTrayHosts::watch(Changed changed) {
    stop();
    changed_ = std::move(changed);
    if (!bus_.isConnected()) {
        answer(false);
        return;
    }
    // The name's owner changes are told by the bus itself, whatever the
    // watcher does.
    nameWatcher_ =
        new QDBusServiceWatcher(kWatcher, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(nameWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                if (owner.isEmpty()) {
                    ++question_; // an answer of the watcher that left is void
                    askAgain_.stop();
                    answer(false);
                } else {
                    // A watcher that took over from one with a host knows
                    // no items: "on the bus" is told again, so the item
                    // registers with it.
                    if (last_ == true)
                        last_.reset();
                    ask();
                }
            });
    // From any sender: naming the watcher would make Qt look up its owner
    // with a call that waits.
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus_.connect(QString(), kWatcherPath, kWatcher, QLatin1String(signal), this, SLOT(ask()));
    ask();
}

void SessionBusTrayHosts::stop() {
    changed_ = nullptr;
    last_.reset();
    ++question_;
    askAgain_.stop();
    if (!nameWatcher_)
        return;
    delete nameWatcher_;
    nameWatcher_ = nullptr;
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus_.disconnect(QString(), kWatcherPath, kWatcher, QLatin1String(signal), this,
                        SLOT(ask()));
}

void SessionBusTrayHosts::ask() {
    if (!changed_)
        return;
    askAgain_.stop();
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    // No watcher is started for the question: one that is not running is
    // no host.
    get.setAutoStartService(false);
    const quint64 question = ++question_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get, int(deadline_.count())), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, question](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                if (question != question_)
                    return;
                const QDBusMessage reply = call->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                    answer(
                        qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool());
                    return;
                }
                const QDBusError::ErrorType error = call->error().type();
                if (error == QDBusError::NoReply || error == QDBusError::Timeout ||
                    error == QDBusError::TimedOut) {
                    // The watcher holds its name but does not answer: no
                    // answer yet; asked again in a while.
                    askAgain_.start();
                    return;
                }
                answer(false);
            });
}

void SessionBusTrayHosts::answer(bool busHostThere) {
    if (last_ == busHostThere || !changed_)
        return;
    last_ = busHostThere;
    changed_(busHostThere);
}

} // namespace vekta
