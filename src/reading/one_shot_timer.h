#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vekta {

// A timer that calls back once, on the event loop's thread, after a span of
// the steady clock.
class OneShotTimer {
  public:
    virtual ~OneShotTimer() = default;
    // Who is called when the timer runs out.
    virtual void onTimeout(std::function<void()> timeout) = 0;
    // Runs out `ms` from now; replaces a run still pending.
    virtual void start(std::int64_t ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Makes the timers of the program's watchers, so that tests can put timers
// on a fake clock in their place.
class TimerFactory {
  public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<OneShotTimer> makeTimer() = 0;
};

} // namespace vekta
