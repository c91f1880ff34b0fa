/*
 * Keeps the screen saver from starting by holding inhibitions at up to three session bus services
 * at once. The constructor builds one Hold per service, each pairing a request builder with a
 * release builder. take() sends every request not already answered or in flight, and each answer
 * either keeps its token or, if giveBack() came first, is given back at once. wanted_ decides
 * between those two, and waiting_ counts the answers still due so that Answered fires once they
 * are all in.
 */
#include "platform/dbus/session_bus_saver_holds.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

#include <optional>

namespace vekta {
namespace {

const QString kApplication = QStringLiteral("VEKTA-Dezez");
const QString kReason = QStringLiteral("Standby-Modus");
// The "idle" flag of the portal's and GNOME's session manager's Inhibit.
constexpr unsigned kInhibitIdle = 8;

QDBusMessage call(const char* service, const QString& path, const char* interface,
                  const char* method) {
    return QDBusMessage::createMethodCall(QLatin1String(service), path, QLatin1String(interface),
                                          QLatin1String(method));
}

} // namespace

// One service: the request that takes the hold, answered with a token (a
// cookie or a request object), and the call that gives it back by that token.
struct SessionBusSaverHolds::Hold {
    std::function<QDBusMessage()> request;
    std::function<QDBusMessage(const QVariant& token)> release;
    // Empty until a reply with a token arrives, while pending is set only during the request;
    // take() skips a hold with either, so a second take() never asks twice.
    std::optional<QVariant> token;
    std::unique_ptr<QDBusPendingCallWatcher> pending;
};

SessionBusSaverHolds::SessionBusSaverHolds(Answered answered) : answered_(std::move(answered)) {
    auto add = [this](std::function<QDBusMessage()> request,
                      std::function<QDBusMessage(const QVariant&)> release) {
        auto hold = std::make_unique<Hold>();
        hold->request = std::move(request);
        hold->release = std::move(release);
        holds_.push_back(std::move(hold));
    };
    add(
        [] {
            QDBusMessage m =
                call("org.freedesktop.ScreenSaver", QStringLiteral("/org/freedesktop/ScreenSaver"),
                     "org.freedesktop.ScreenSaver", "Inhibit");
            m << kApplication << kReason;
            return m;
        },
        [](const QVariant& cookie) {
            QDBusMessage m =
                call("org.freedesktop.ScreenSaver", QStringLiteral("/org/freedesktop/ScreenSaver"),
                     "org.freedesktop.ScreenSaver", "UnInhibit");
            m << cookie.toUInt();
            return m;
        });
    // Inhibit(window, flags, options): the empty window string names no window, and the reply is
    // the path of a Request object, which the release closes.
    add(
        [] {
            QDBusMessage m = call("org.freedesktop.portal.Desktop",
                                  QStringLiteral("/org/freedesktop/portal/desktop"),
                                  "org.freedesktop.portal.Inhibit", "Inhibit");
            m << QString() << kInhibitIdle << QVariantMap{{QStringLiteral("reason"), kReason}};
            return m;
        },
        [](const QVariant& handle) {
            // The hold lasts as long as the request object the portal made.
            return call("org.freedesktop.portal.Desktop",
                        qvariant_cast<QDBusObjectPath>(handle).path(),
                        "org.freedesktop.portal.Request", "Close");
        });
    // The 0 is the toplevel window id, none here; the reply is a cookie, as with the screen saver
    // service.
    add(
        [] {
            QDBusMessage m =
                call("org.gnome.SessionManager", QStringLiteral("/org/gnome/SessionManager"),
                     "org.gnome.SessionManager", "Inhibit");
            m << kApplication << 0u << kReason << kInhibitIdle;
            return m;
        },
        [](const QVariant& cookie) {
            QDBusMessage m =
                call("org.gnome.SessionManager", QStringLiteral("/org/gnome/SessionManager"),
                     "org.gnome.SessionManager", "Uninhibit");
            m << cookie.toUInt();
            return m;
        });
}

// giveBack() runs first so kept tokens are released over the still open connection; disconnecting
// each pending watcher keeps its finished lambda, which holds this and the Hold, from ever
// running.
SessionBusSaverHolds::~SessionBusSaverHolds() {
    giveBack();
    // Answers still on their way find nobody; the services end such holds
    // with the program's connection to the bus.
    for (auto& hold : holds_)
        if (hold->pending) {
            QObject::disconnect(hold->pending.get(), nullptr, nullptr, nullptr);
            hold->pending.release()->deleteLater();
        }
}

// With the screen saver and GNOME answered and the portal failed, this gives 2.
int SessionBusSaverHolds::holding() const {
    int n = 0;
    for (const auto& hold : holds_)
        n += hold->token ? 1 : 0;
    return n;
}

// wanted_ is set before the bus check, so answers still arriving from an earlier take() keep their
// tokens. When nothing new is asked and nothing is due, Answered fires here: a second take() after
// all three answered reports 3 at once.
bool SessionBusSaverHolds::take() {
    wanted_ = true;
    if (!QDBusConnection::sessionBus().isConnected())
        return false;
    for (auto& hold : holds_)
        if (!hold->pending && !hold->token)
            ask(*hold);
    if (waiting_ == 0)
        answered_(holding());
    return true;
}

void SessionBusSaverHolds::ask(Hold& hold) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    hold.pending = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(hold.request()));
    ++waiting_;
    QObject::connect(
        hold.pending.get(), &QDBusPendingCallWatcher::finished,
        [this, &hold](QDBusPendingCallWatcher* watcher) {
            const QDBusMessage reply = watcher->reply();
            // An error or an argument-less reply leaves the token empty; that hold counts as not
            // held, and the next take() asks again.
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                if (wanted_)
                    hold.token = reply.arguments().first();
                else
                    QDBusConnection::sessionBus().send(hold.release(reply.arguments().first()));
            }
            // The watcher sends this very signal, so it is deleted later; clearing pending marks
            // the request as done.
            hold.pending.release()->deleteLater();
            // After giveBack() no count is reported, even when the last answer comes in.
            if (--waiting_ == 0 && wanted_)
                answered_(holding());
        });
}

void SessionBusSaverHolds::giveBack() {
    wanted_ = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (auto& hold : holds_) {
        if (hold->token && bus.isConnected())
            bus.send(hold->release(*hold->token));
        // The token goes even without a bus, so holding() reads 0 afterwards.
        hold->token.reset();
    }
}

} // namespace vekta
