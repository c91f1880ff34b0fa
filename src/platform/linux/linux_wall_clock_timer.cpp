#include "platform/linux/linux_wall_clock_timer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace vekta {

LinuxWallClockTimer::LinuxWallClockTimer()
    : fd_(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (fd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { fired(); });
        return;
    }
    fallback_ = std::make_unique<QTimer>();
    fallback_->setSingleShot(true);
    fallback_->setTimerType(Qt::PreciseTimer);
    QObject::connect(fallback_.get(), &QTimer::timeout, [this] { fired(); });
}

LinuxWallClockTimer::~LinuxWallClockTimer() {
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void LinuxWallClockTimer::onWake(std::function<void()> wake) {
    wake_ = std::move(wake);
}

void LinuxWallClockTimer::arm(WallTime at) {
    if (fd_ >= 0) {
        itimerspec deadline{};
        deadline.it_value.tv_sec = static_cast<time_t>(at.seconds);
        deadline.it_value.tv_nsec = at.nanos;
        if (timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &deadline, nullptr) ==
            0)
            return;
        // An instant the file refuses (before 1970): wake at once, so the
        // caller reads the clock and asks again.
        QTimer::singleShot(0, notifier_.get(), [this] {
            if (wake_)
                wake_();
        });
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t ns = nanosBetween({now.tv_sec, static_cast<std::int32_t>(now.tv_nsec)}, at);
    // Whole milliseconds, rounded up: a wake-up before the instant would
    // find the old second still on the clock.
    fallback_->start(ns <= 0 ? 0 : static_cast<int>((ns + 999'999) / 1'000'000));
}

void LinuxWallClockTimer::fired() {
    if (fd_ >= 0) {
        // Eight bytes when the instant came; ECANCELED when the wall clock
        // was set. Either way the caller reads the clock and arms anew.
        std::uint64_t expirations = 0;
        const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
        if (n < 0 && errno == EAGAIN)
            return;
    }
    if (wake_)
        wake_();
}

} // namespace vekta
