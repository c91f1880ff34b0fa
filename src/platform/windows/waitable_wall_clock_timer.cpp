#include "platform/windows/waitable_wall_clock_timer.h"

#include "platform/windows/system_messages.h"

#include <QTimer>
#include <QWinEventNotifier>

#include <cwchar>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace vekta {
namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifference = 11'644'473'600;

} // namespace

std::int64_t fileTimeOf(WallTime at) {
    return (at.seconds + kEpochDifference) * 10'000'000 + (at.nanos + 99) / 100;
}

WaitableWallClockTimer::WaitableWallClockTimer(SystemMessages& messages) {
    // An auto-reset timer: the wait that sees it signalled also clears it.
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                    TIMER_ALL_ACCESS);
    highResolution_ = timer_ != nullptr;
    if (!timer_)
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    if (timer_) {
        notifier_ = std::make_unique<QWinEventNotifier>(timer_);
        QObject::connect(notifier_.get(), &QWinEventNotifier::activated, [this] {
            if (wake_)
                wake_();
        });
    }
    messages.onTimeChange([this] { wakeSoon(); });
    messages.onSettingChange([this](const std::wstring& area) {
        if (area == L"intl")
            wakeSoon();
    });
}

WaitableWallClockTimer::~WaitableWallClockTimer() {
    *wakePending_ = false;
    notifier_.reset();
    if (timer_) {
        CancelWaitableTimer(timer_);
        CloseHandle(timer_);
    }
}

void WaitableWallClockTimer::onWake(std::function<void()> wake) {
    wake_ = std::move(wake);
}

void WaitableWallClockTimer::arm(WallTime at) {
    if (timer_) {
        LARGE_INTEGER due{};
        // A positive due time is an absolute instant of the system time.
        due.QuadPart = fileTimeOf(at);
        if (due.QuadPart > 0 && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE))
            return;
    }
    // No timer, or an instant it refuses: wake at once, so the caller reads
    // the clock and asks again.
    wakeSoon();
}

void WaitableWallClockTimer::wakeSoon() {
    // From the event loop rather than inside the system message: the
    // caller may be in the middle of handling something else. Several
    // messages in a row make one wake-up.
    if (*wakePending_)
        return;
    *wakePending_ = true;
    QTimer::singleShot(0, [this, pending = wakePending_] {
        if (!*pending)
            return;
        *pending = false;
        if (wake_)
            wake_();
    });
}

} // namespace vekta
