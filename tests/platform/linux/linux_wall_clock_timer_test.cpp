#include "platform/linux/linux_wall_clock_timer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace vekta {
namespace {

WallTime wallNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return {ts.tv_sec, static_cast<std::int32_t>(ts.tv_nsec)};
}

WallTime plusMs(WallTime t, std::int64_t ms) {
    const std::int64_t ns = t.seconds * 1'000'000'000 + t.nanos + ms * 1'000'000;
    return {ns / 1'000'000'000, static_cast<std::int32_t>(ns % 1'000'000'000)};
}

// Runs the event loop until the timer wakes or `limitMs` pass; the wall
// clock read at the wake-up, if it came.
std::optional<WallTime> waitForWake(LinuxWallClockTimer& timer, int limitMs) {
    QEventLoop loop;
    std::optional<WallTime> woke;
    timer.onWake([&] {
        woke = wallNow();
        loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return woke;
}

TEST(LinuxWallClockTimer, WakesAtTheInstantNeverBefore) {
    LinuxWallClockTimer timer;
    ASSERT_TRUE(timer.seesClockSets()) << "no timer file on the wall clock here";
    for (int i = 0; i < 3; ++i) {
        const WallTime at = plusMs(wallNow(), 150);
        timer.arm(at);
        const auto woke = waitForWake(timer, 2000);
        ASSERT_TRUE(woke) << "no wake-up within 2 s";
        const std::int64_t lateNs = nanosBetween(at, *woke);
        EXPECT_GE(lateNs, 0) << "woke before the instant";
        EXPECT_LT(lateNs, 100'000'000) << "woke more than 100 ms late";
    }
}

TEST(LinuxWallClockTimer, ALaterArmReplacesTheEarlierAndAPastInstantWakesAtOnce) {
    LinuxWallClockTimer timer;
    timer.arm(plusMs(wallNow(), 100));
    timer.arm(plusMs(wallNow(), 60'000));
    EXPECT_FALSE(waitForWake(timer, 400)) << "the replaced instant still woke the timer";
    timer.arm(plusMs(wallNow(), -5'000));
    EXPECT_TRUE(waitForWake(timer, 200));
    timer.arm({-1, 0}); // before 1970: the timer file refuses it
    EXPECT_TRUE(waitForWake(timer, 200));
}

// Setting the wall clock wakes the timer at once. This sets the system's
// clock (to the time it shows, a step of microseconds), which needs the
// right to set the time and changes the machine for everybody on it: it
// runs only when VEKTA_TEST_SET_CLOCK=1. A time namespace cannot stand in:
// it offsets the monotonic and boot clocks only, never the wall clock.
TEST(LinuxWallClockTimer, SettingTheWallClockWakesItAtOnce) {
    if (const char* allowed = std::getenv("VEKTA_TEST_SET_CLOCK"); !allowed || *allowed != '1')
        GTEST_SKIP() << "sets the system clock; run with VEKTA_TEST_SET_CLOCK=1";
    LinuxWallClockTimer timer;
    ASSERT_TRUE(timer.seesClockSets());
    timer.arm(plusMs(wallNow(), 60'000));
    QTimer::singleShot(100, [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        ASSERT_EQ(clock_settime(CLOCK_REALTIME, &now), 0) << "cannot set the clock here";
    });
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(waitForWake(timer, 2000)) << "setting the clock did not wake the timer";
    EXPECT_LT(waited.elapsed(), 500);
    // Armed again, it sleeps until its instant as before.
    timer.arm(plusMs(wallNow(), 60'000));
    EXPECT_FALSE(waitForWake(timer, 300));
}

} // namespace
} // namespace vekta
