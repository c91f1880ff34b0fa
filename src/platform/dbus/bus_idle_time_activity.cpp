#include "platform/dbus/bus_idle_time_activity.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <algorithm>
#include <optional>

namespace vekta {
namespace {

const QString kMutter = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kMutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage mutterCall(const char* method) {
    return QDBusMessage::createMethodCall(kMutter, kMutterPath, kMutter, QLatin1String(method));
}

std::optional<qulonglong> numberIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const qulonglong n = reply.arguments().first().toULongLong(&ok);
    return ok ? std::optional<qulonglong>(n) : std::nullopt;
}

} // namespace

BusIdleTimeActivity::BusIdleTimeActivity(const SteadyClock& clock, QDBusConnection bus)
    : bus_(std::move(bus)), clock_(clock) {
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &BusIdleTimeActivity::askIdleTime);
}

BusIdleTimeActivity::~BusIdleTimeActivity() {
    // The watches end with the connection too; removed here, they end at
    // once where the connection outlives this source.
    for (const auto& id : {idleWatch_, activeWatch_}) {
        if (!id)
            continue;
        QDBusMessage remove = mutterCall("RemoveWatch");
        remove << *id;
        bus_.send(remove);
    }
}

void BusIdleTimeActivity::onAnswer(std::function<void(bool)> answered) {
    answered_ = std::move(answered);
}

// Runs `done` with the reply on the event loop, whenever it comes; nothing
// once this source is gone.
void BusIdleTimeActivity::call(const QDBusMessage& message,
                               std::function<void(const QDBusMessage&)> done) {
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(message, 2000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                done(w->reply());
            });
}

bool BusIdleTimeActivity::watch(Listener listener) {
    listener_ = std::move(listener);
    if (!bus_.isConnected())
        return false;
    if (watching_ != Watching::Asking || idleWatch_)
        return watching_ != Watching::Nothing;
    // The signal is taken before the watches exist, so that none can fire
    // unheard.
    bus_.connect(kMutter, kMutterPath, kMutter, QStringLiteral("WatchFired"), this,
                 SLOT(onWatchFired(uint)));
    QDBusMessage addIdle = mutterCall("AddIdleWatch");
    addIdle << qulonglong(kIdleAfterMs);
    call(addIdle, [this](const QDBusMessage& reply) {
        if (const auto id = numberIn(reply)) {
            idleWatch_ = uint(*id);
            settle(Watching::Notices);
            if (firedBeforeNamed(*idleWatch_))
                onWatchFired(*idleWatch_);
            return;
        }
        bus_.disconnect(kMutter, kMutterPath, kMutter, QStringLiteral("WatchFired"), this,
                        SLOT(onWatchFired(uint)));
        // No notices: the idle time, where a service tells it.
        call(QDBusMessage::createMethodCall(kSaver, kSaverPath, kSaver,
                                            QStringLiteral("GetSessionIdleTime")),
             [this](const QDBusMessage& answer) {
                 const auto idle = numberIn(answer);
                 if (!idle) {
                     settle(Watching::Nothing);
                     return;
                 }
                 take(std::int64_t(*idle));
                 timer_.start();
                 settle(Watching::IdleTime);
             });
    });
    return true;
}

void BusIdleTimeActivity::settle(Watching what) {
    watching_ = what;
    if (answered_)
        answered_(what != Watching::Nothing);
}

// A user-active watch fires once, at the next input after it was added: one
// is added whenever the session has gone idle, so that input going on costs
// nothing until the idle watch fires again.
void BusIdleTimeActivity::addUserActiveWatch() {
    call(mutterCall("AddUserActiveWatch"), [this](const QDBusMessage& reply) {
        if (const auto id = numberIn(reply)) {
            activeWatch_ = uint(*id);
            if (firedBeforeNamed(*activeWatch_))
                onWatchFired(*activeWatch_);
        }
    });
}

bool BusIdleTimeActivity::firedBeforeNamed(uint id) {
    const auto it = std::find(firedUnnamed_.begin(), firedUnnamed_.end(), id);
    if (it == firedUnnamed_.end())
        return false;
    firedUnnamed_.erase(it);
    return true;
}

void BusIdleTimeActivity::onWatchFired(uint id) {
    const std::int64_t now = clock_.steadyMs();
    if (idleWatch_ && id == *idleWatch_) {
        if (!activeWatch_)
            addUserActiveWatch();
        if (listener_)
            listener_(notices_.idled(now));
    } else if (activeWatch_ && id == *activeWatch_) {
        activeWatch_.reset();
        if (listener_)
            listener_(notices_.resumed(now));
    } else {
        // A watch of ours whose reply is still on its way, or another
        // program's (the monitor names every watch once); the last few are
        // kept.
        if (firedUnnamed_.size() >= 8)
            firedUnnamed_.erase(firedUnnamed_.begin());
        firedUnnamed_.push_back(id);
    }
}

void BusIdleTimeActivity::askIdleTime() {
    if (asking_)
        return; // the last answer is still on its way
    asking_ = true;
    call(QDBusMessage::createMethodCall(kSaver, kSaverPath, kSaver,
                                        QStringLiteral("GetSessionIdleTime")),
         [this](const QDBusMessage& reply) {
             asking_ = false;
             if (const auto idle = numberIn(reply))
                 take(std::int64_t(*idle));
         });
}

void BusIdleTimeActivity::take(std::int64_t idleMs) {
    if (const auto at = input_.sample(clock_.steadyMs(), idleMs); at && listener_)
        listener_(*at);
}

} // namespace vekta
