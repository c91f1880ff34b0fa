#pragma once

#include "reading/steady_clock.h"
#include "watchers/idle_time_input.h"

#include <QDBusConnection>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class QDBusPendingCallWatcher;

namespace vekta {

// Input as the desktop session itself sees it. Under XWayland the X server
// sees no input while the pointer is over a native Wayland window; the
// compositor does, and reports how long the session has been idle:
// - org.gnome.Mutter.IdleMonitor GetIdletime (GNOME's mutter), in ms;
// - org.freedesktop.ScreenSaver GetSessionIdleTime, where a service answers
//   it (KDE's, in ms).
// The idle time is asked once a second; each input it reveals is reported
// with the time it happened. These sources count any input, keys too, and
// give no pointer positions.
class BusIdleTimeActivity {
  public:
    // The time of an input, in ms of the monotonic clock.
    using Listener = std::function<void(std::int64_t inputAtMs)>;

    BusIdleTimeActivity(const SteadyClock& clock,
                        QDBusConnection bus = QDBusConnection::sessionBus());
    ~BusIdleTimeActivity();

    // Asks each service once, waiting for its answer (a second at most);
    // with the first that answers, reports its inputs from now on and
    // returns true. False when none answers.
    bool watch(Listener listener);

  private:
    void ask();
    void take(std::int64_t idleMs);

    QDBusConnection bus_;
    const SteadyClock& clock_;
    Listener listener_;
    IdleTimeInput input_;
    int service_ = -1; // index of the service that answers
    QTimer timer_;
    std::unique_ptr<QDBusPendingCallWatcher> pending_;
};

} // namespace vekta
