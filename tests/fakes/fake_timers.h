#pragma once

#include "reading/one_shot_timer.h"
#include "reading/steady_clock.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vekta::test {

// Timers on a clock the test moves: a started timer is due at the clock's
// time plus its span, and runs out only when the test fires it.
class FakeTimers : public TimerFactory {
  public:
    explicit FakeTimers(const SteadyClock& clock) : clock_(clock) {}

    class Timer : public OneShotTimer {
      public:
        Timer(FakeTimers& owner) : owner_(owner) {}
        ~Timer() override { std::erase(owner_.timers_, this); }
        void onTimeout(std::function<void()> timeout) override { timeout_ = std::move(timeout); }
        void start(std::int64_t ms) override { dueMs = owner_.clock_.steadyMs() + ms; }
        void stop() override { dueMs.reset(); }
        bool isActive() const override { return dueMs.has_value(); }
        void fire() {
            dueMs.reset();
            if (timeout_)
                timeout_();
        }
        std::optional<std::int64_t> dueMs;

      private:
        FakeTimers& owner_;
        std::function<void()> timeout_;
    };

    std::unique_ptr<OneShotTimer> makeTimer() override {
        auto timer = std::make_unique<Timer>(*this);
        timers_.push_back(timer.get());
        return timer;
    }

    // The running timer due first, if any runs.
    Timer* nextDue() const {
        Timer* next = nullptr;
        for (Timer* t : timers_)
            if (t->dueMs && (!next || *t->dueMs < *next->dueMs))
                next = t;
        return next;
    }
    std::optional<std::int64_t> nextDueMs() const {
        const Timer* t = nextDue();
        return t ? t->dueMs : std::nullopt;
    }
    // Timers that are running.
    int running() const {
        return int(std::count_if(timers_.begin(), timers_.end(),
                                 [](const Timer* t) { return t->dueMs.has_value(); }));
    }

  private:
    const SteadyClock& clock_;
    std::vector<Timer*> timers_;
};

} // namespace vekta::test
