#pragma once

#include "reading/one_shot_timer.h"
#include "reading/steady_clock.h"
#include "watchers/activity_service.h"
#include "watchers/idle_watcher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace vekta {

class Pointer;

// Brings standby after idle time. It sleeps until something happens: input
// reported by the activity service, a look at the pointer on each second,
// or the moment the idle count reaches its limit, for which one timer is
// armed. The pointer is looked at right away on motion, but at most once a
// tenth of a second (the idle rules were made for a look every 100 ms),
// with one more look when that tenth is over, so that where a movement
// ended is always seen.
class IdleStandby {
  public:
    // How many seconds before the limit the standby screen is made ready.
    static constexpr int kPrepareAheadSeconds = 5;

    struct Hooks {
        // Whether the standby screen is up in standby use.
        std::function<bool()> standbyActive;
        // Standby is due now: play the cue and show the standby screen.
        std::function<void()> standbyDue;
        // The limit is a few seconds away: make the standby screen ready.
        std::function<void()> prepare;
        // Whether a source knows of input going on that it does not report
        // piece by piece (ActivityService::inputGoingOn); asked only when
        // the limit is reached.
        std::function<bool()> inputGoingOn;
    };

    IdleStandby(const SteadyClock& clock, Pointer& pointer, TimerFactory& timers, Hooks hooks);

    // The stored "SSaver" and "SSaverTime"; read again on every second.
    void setOptions(std::string_view enabled, std::string_view limit);
    // Where the looks at the pointer can miss it (see IdleWatcher). True
    // when standby can then never come of idle time.
    bool setPointerSight(const PointerSight& sight);

    // A look at the pointer now.
    void lookNow();
    // The second's look (a pointer warped by another program sends no
    // motion): it takes the answer to the look asked for a second before,
    // so that it never waits for the display server, unless this look
    // decides standby; that one is taken fresh.
    void lookOnSecond();
    // Input somewhere on the desktop.
    void onActivity(const Activity& activity);
    // Nothing is looked at or decided any more.
    void stop();

    // When the idle count reaches its limit, if that lies ahead.
    std::optional<std::int64_t> deadlineMs() const;

  private:
    void lookAtPointer(std::int64_t atMs);
    void decide();
    void armDeadline();

    const SteadyClock& clock_;
    Pointer& pointer_;
    Hooks hooks_;
    IdleWatcher idle_;
    // The idle limit's deadline: armed anew whenever the count restarts.
    std::unique_ptr<OneShotTimer> deadlineTimer_;
    // The next look at the pointer after motion.
    std::unique_ptr<OneShotTimer> motionTimer_;
    std::int64_t lastLookMs_ = 0;
    // When the second's look last asked for the pointer.
    std::optional<std::int64_t> secondAskedMs_;
    std::int64_t lastMotionMs_ = 0;
    // Where the deadline timer is armed for, while it runs.
    std::int64_t armedForMs_ = 0;
    bool stopped_ = false;
};

} // namespace vekta
