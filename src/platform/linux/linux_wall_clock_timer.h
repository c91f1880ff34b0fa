#pragma once

#include "app/wall_clock_timer.h"

#include <memory>

class QSocketNotifier;
class QTimer;

namespace vekta {

// A timer file on the system's wall clock, armed for an absolute instant:
// the kernel wakes the program when the wall clock reaches it, never before
// and unaffected by how long the program took to ask. Armed with
// TFD_TIMER_CANCEL_ON_SET, the same file wakes it the moment the wall clock
// is set. Where no timer file can be made, an ordinary precise timer counts
// down to the instant from the wall clock read at arming; it cannot tell a
// setting of the clock, which then shows at the next wake-up.
class LinuxWallClockTimer : public WallClockTimer {
  public:
    LinuxWallClockTimer();
    ~LinuxWallClockTimer() override;
    LinuxWallClockTimer(const LinuxWallClockTimer&) = delete;
    LinuxWallClockTimer& operator=(const LinuxWallClockTimer&) = delete;

    void onWake(std::function<void()> wake) override;
    void arm(WallTime at) override;

    // False when the countdown timer stands in for the timer file.
    bool seesClockSets() const { return fd_ >= 0; }

  private:
    void fired();

    int fd_ = -1;
    std::function<void()> wake_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> fallback_;
};

} // namespace vekta
