#include "platform/dbus/bus_idle_time_activity.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <optional>

namespace vekta {
namespace {

struct IdleTimeService {
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
};

constexpr IdleTimeService kServices[] = {
    {"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
     "org.gnome.Mutter.IdleMonitor", "GetIdletime"},
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
     "GetSessionIdleTime"},
};

QDBusMessage request(const IdleTimeService& s) {
    return QDBusMessage::createMethodCall(QLatin1String(s.service), QLatin1String(s.path),
                                          QLatin1String(s.interface), QLatin1String(s.method));
}

std::optional<std::int64_t> idleMsIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong ms = reply.arguments().first().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(ms) : std::nullopt;
}

} // namespace

BusIdleTimeActivity::BusIdleTimeActivity(const SteadyClock& clock, QDBusConnection bus)
    : bus_(std::move(bus)), clock_(clock) {
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, [this] { ask(); });
}

BusIdleTimeActivity::~BusIdleTimeActivity() {
    if (pending_)
        QObject::disconnect(pending_.get(), nullptr, nullptr, nullptr);
}

bool BusIdleTimeActivity::watch(Listener listener) {
    listener_ = std::move(listener);
    if (!bus_.isConnected())
        return false;
    for (int i = 0; i < int(std::size(kServices)); ++i) {
        const auto idle = idleMsIn(bus_.call(request(kServices[i]), QDBus::Block, 1000));
        if (!idle)
            continue;
        service_ = i;
        take(*idle);
        timer_.start();
        return true;
    }
    return false;
}

void BusIdleTimeActivity::ask() {
    if (pending_)
        return; // the last answer is still on its way
    pending_ = std::make_unique<QDBusPendingCallWatcher>(
        bus_.asyncCall(request(kServices[service_]), 1000));
    QObject::connect(pending_.get(), &QDBusPendingCallWatcher::finished,
                     [this](QDBusPendingCallWatcher* watcher) {
                         if (const auto idle = idleMsIn(watcher->reply()))
                             take(*idle);
                         pending_.release()->deleteLater();
                     });
}

void BusIdleTimeActivity::take(std::int64_t idleMs) {
    if (const auto at = input_.sample(clock_.steadyMs(), idleMs); at && listener_)
        listener_(*at);
}

} // namespace vekta
