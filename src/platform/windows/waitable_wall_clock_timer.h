#pragma once

#include "app/wall_clock_timer.h"

#include <cstdint>
#include <functional>
#include <memory>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

class QWinEventNotifier;

namespace vekta {

class SystemMessages;

// Handlers are registered with `messages`, which must outlive the timer.

// Wakes the program at an instant of the wall clock with a waitable timer set
// for that absolute instant of the system time: Windows moves such a timer
// with the clock when the clock is set, and one whose instant passed during
// sleep fires on resume. High resolution where Windows offers it (Windows 10
// 1803 and later), so the wake-up lands within a millisecond of the second
// instead of up to a scheduler tick (15.6 ms) later.
//
// It also wakes at once when the clock or the time zone is set
// (WM_TIMECHANGE) and when the regional formats change (WM_SETTINGCHANGE
// "intl"), so that the reading follows without waiting for the next second.
class WaitableWallClockTimer : public WallClockTimer {
  public:
    explicit WaitableWallClockTimer(SystemMessages& messages);
    ~WaitableWallClockTimer() override;
    WaitableWallClockTimer(const WaitableWallClockTimer&) = delete;
    WaitableWallClockTimer& operator=(const WaitableWallClockTimer&) = delete;

    void onWake(std::function<void()> wake) override;
    void arm(WallTime at) override;

    // For tests: whether the timer is a high-resolution one.
    bool highResolution() const { return highResolution_; }

  private:
    void wakeSoon();

    HANDLE timer_ = nullptr;
    bool highResolution_ = false;
    std::unique_ptr<QWinEventNotifier> notifier_;
    std::function<void()> wake_;
    // A wake-up asked for by a system message and not yet delivered.
    std::shared_ptr<bool> wakePending_ = std::make_shared<bool>(false);
};

// 100-nanosecond intervals since 1601-01-01 UTC, the system time's unit, for
// an instant of the wall clock; rounded up, so that a wake-up at that time
// never finds the second before it still on the clock.
std::int64_t fileTimeOf(WallTime at);

} // namespace vekta
