#pragma once

#include "reading/steady_clock.h"
#include "watchers/activity_service.h"

#include <memory>

class QSocketNotifier;
struct _XDisplay;

namespace vekta {

// Input anywhere on the X display, from the input extension's raw motion and
// raw key press events, on a connection of its own: the server sends them
// whichever window has the pointer or the focus, and sends nothing while the
// user does nothing, so a quiet desktop costs no wake-up. A pointer warped by
// another program sends no raw motion; the idle watcher's samples of the
// pointer see those.
class X11InputActivity : public ActivityService {
  public:
    explicit X11InputActivity(const SteadyClock& clock);
    ~X11InputActivity() override;
    X11InputActivity(const X11InputActivity&) = delete;
    X11InputActivity& operator=(const X11InputActivity&) = delete;

    // False when there is no X display or it lacks the input extension 2.0.
    bool watch(Listener listener) override;

  private:
    void drain();

    const SteadyClock& clock_;
    ::_XDisplay* display_ = nullptr;
    int opcode_ = 0;
    Listener listener_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace vekta
