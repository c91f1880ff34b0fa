#pragma once

#include "reading/steady_clock.h"
#include "watchers/idle_notice_input.h"
#include "watchers/idle_time_input.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QDBusMessage;

namespace vekta {

// Input as the desktop session itself sees it. Under XWayland the X server
// sees no input while the pointer is over a native Wayland window; the
// compositor does:
// - GNOME's mutter (org.gnome.Mutter.IdleMonitor) says when the session has
//   been idle for a second and when input resumes (an idle watch and a
//   user-active watch, WatchFired): nothing is asked in between;
// - where only org.freedesktop.ScreenSaver answers GetSessionIdleTime (KDE's,
//   in ms), which has no such notices, the idle time is asked once a second.
// Each input is reported with the time it happened. These sources count any
// input, keys too, and give no pointer positions. Nothing waits for the bus:
// the services are asked without blocking, and the answer comes later.
class BusIdleTimeActivity : public QObject {
    Q_OBJECT
  public:
    // The time of an input, in ms of the monotonic clock.
    using Listener = std::function<void(std::int64_t inputAtMs)>;
    // How long without input GNOME's idle watch waits.
    static constexpr std::int64_t kIdleAfterMs = 1000;

    BusIdleTimeActivity(const SteadyClock& clock,
                        QDBusConnection bus = QDBusConnection::sessionBus());
    ~BusIdleTimeActivity() override;

    // Asks the services, without waiting, and from then on reports the
    // inputs of the first that answers. False when there is no bus; true
    // otherwise, until the services' answers say otherwise (see onAnswer).
    bool watch(Listener listener);
    // Called once the services have answered: whether one of them does.
    void onAnswer(std::function<void(bool answers)> answered);
    // Whether input went on within the last second, as far as GNOME's
    // notices tell.
    bool inputGoingOn() const { return watching_ == Watching::Notices && notices_.inputGoingOn(); }

  private slots:
    void onWatchFired(uint id);

  private:
    enum class Watching { Asking, Notices, IdleTime, Nothing };
    void askIdleTime();
    void addUserActiveWatch();
    // A reply named the watch `id`: true when it has fired already.
    bool firedBeforeNamed(uint id);
    void settle(Watching what);
    void take(std::int64_t idleMs);
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> done);

    QDBusConnection bus_;
    const SteadyClock& clock_;
    Listener listener_;
    std::function<void(bool)> answered_;
    Watching watching_ = Watching::Asking;
    IdleNoticeInput notices_{kIdleAfterMs};
    IdleTimeInput input_;
    std::optional<uint> idleWatch_;
    std::optional<uint> activeWatch_;
    // Watches that fired before the reply naming them came: a watch added
    // while its time has passed already fires at once. Taken when the
    // reply comes.
    std::vector<uint> firedUnnamed_;
    // Asks the idle time once a second where no notices are offered.
    QTimer timer_;
    bool asking_ = false;
};

} // namespace vekta
