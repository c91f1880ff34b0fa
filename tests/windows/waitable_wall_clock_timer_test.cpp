/*
 * Tests WaitableWallClockTimer: the conversion of wall instants into 100-ns file-time steps,
 * waking at the armed instant, re-arming, instants earlier than file time can hold, and which
 * system messages force an early wake. The timer takes a SystemMessages, so the tests send
 * messages straight to its window. Wakes arrive through the Qt event loop, so each test spins it
 * with spinUntil.
 */
#include "platform/windows/system_messages.h"
#include "platform/windows/waitable_wall_clock_timer.h"
#include "platform/windows/windows_local_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace vekta {
namespace {

struct FileTimeCase {
    WallTime at;
    std::int64_t fileTime;
};

class FileTimeTest : public ::testing::TestWithParam<FileTimeCase> {};

// 1970-01-01 is 11 644 473 600 s after 1601-01-01; part of a 100-ns step
// counts as a whole one, so that the timer never fires before the instant.
TEST_P(FileTimeTest, CountsHundredsOfNanosecondsSince1601RoundedUp) {
    EXPECT_EQ(fileTimeOf(GetParam().at), GetParam().fileTime);
}

// Example: {1, 101} is 10 000 000 steps for the second plus 1.01 steps, rounded up to 2. {1, 100}
// is exactly one step. In the last case 999 999 999 ns is 9 999 999.99 steps and rounds up to one
// more whole second.
INSTANTIATE_TEST_SUITE_P(Instants, FileTimeTest,
                         ::testing::Values(FileTimeCase{{0, 0}, 116'444'736'000'000'000},
                                           FileTimeCase{{1, 0}, 116'444'736'010'000'000},
                                           FileTimeCase{{1, 1}, 116'444'736'010'000'001},
                                           FileTimeCase{{1, 100}, 116'444'736'010'000'001},
                                           FileTimeCase{{1, 101}, 116'444'736'010'000'002},
                                           FileTimeCase{{1'700'000'000, 999'999'999},
                                                        133'444'736'010'000'000}));

// Runs the event loop until `done` or the time is up; the elapsed ms.
template <typename Done> qint64 spinUntil(Done done, int limitMs) {
    // WaitForMoreEvents with a 5 ms cap blocks briefly instead of busy looping. The caller can use
    // the returned time to check how quickly the wake came.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return clock.elapsed();
}

TEST(WaitableWallClockTimer, WakesAtTheInstantItWasArmedFor) {
    SystemMessages messages;
    WaitableWallClockTimer timer(messages);
    WindowsLocalClock clock;
    WallTime wokeAt;
    int wakes = 0;
    timer.onWake([&] {
        ++wakes;
        wokeAt = clock.read().wall();
    });
    const WallTime now = clock.read().wall();
    // Arming for the start of the next whole second puts the instant 0–1 s ahead, well inside the
    // 3000 ms limit.
    const WallTime at{now.seconds + 1, 0};
    timer.arm(at);
    spinUntil([&] { return wakes > 0; }, 3000);
    ASSERT_EQ(wakes, 1);
    // A non-negative span from at to wokeAt means the wake came at or after the instant.
    EXPECT_GE(nanosBetween(at, wokeAt), 0) << "woke before the instant";
    // Loose: Wine and a busy machine add their own lateness.
    EXPECT_LT(nanosBetween(at, wokeAt), 200'000'000);
}

TEST(WaitableWallClockTimer, ALaterArmReplacesTheEarlierOne) {
    SystemMessages messages;
    WaitableWallClockTimer timer(messages);
    WindowsLocalClock clock;
    int wakes = 0;
    timer.onWake([&] { ++wakes; });
    const WallTime now = clock.read().wall();
    timer.arm({now.seconds + 1, now.nanos});
    // The 1.5 s spin passes the first instant, so a wake here would show that the earlier arm was
    // still live.
    timer.arm({now.seconds + 60, 0});
    spinUntil([&] { return wakes > 0; }, 1500);
    EXPECT_EQ(wakes, 0);
}

TEST(WaitableWallClockTimer, AnInstantBeforeTheSystemTimeBeginsWakesAtOnce) {
    SystemMessages messages;
    WaitableWallClockTimer timer(messages);
    int wakes = 0;
    timer.onWake([&] { ++wakes; });
    // −20 000 000 000 s lies before 1601, which is 11 644 473 600 s before 1970, so the instant
    // cannot be expressed as a file time. The test expects a wake within 500 ms.
    timer.arm({-20'000'000'000, 0});
    EXPECT_LT(spinUntil([&] { return wakes > 0; }, 1000), 500);
    EXPECT_EQ(wakes, 1);
}

struct MessageCase {
    const char* name;
    UINT message;
    const wchar_t* area;
    bool wakes;
};

class SystemMessageWakeTest : public ::testing::TestWithParam<MessageCase> {};

// Armed an hour ahead: only the messages that change what the clock shows
// wake it before that, at once, and several of them in a row wake it once.
TEST_P(SystemMessageWakeTest, WakesAtOnceOnlyForTheClockAndTheRegionalFormat) {
    const MessageCase& c = GetParam();
    SystemMessages messages;
    ASSERT_NE(messages.window(), nullptr);
    WaitableWallClockTimer timer(messages);
    WindowsLocalClock clock;
    int wakes = 0;
    timer.onWake([&] { ++wakes; });
    timer.arm({clock.read().utcSeconds + 3600, 0});
    for (int i = 0; i < 3; ++i)
        SendMessageW(messages.window(), c.message, 0, reinterpret_cast<LPARAM>(c.area));
    // Cases that must not wake only wait 300 ms, well short of the hour. The extra 50 ms
    // afterwards gives any second wake from the repeated messages time to arrive and be counted.
    spinUntil([&] { return wakes > 0; }, c.wakes ? 1000 : 300);
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(wakes, c.wakes ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, SystemMessageWakeTest,
    ::testing::Values(MessageCase{"TimeChange", WM_TIMECHANGE, nullptr, true},
                      MessageCase{"RegionalFormat", WM_SETTINGCHANGE, L"intl", true},
                      MessageCase{"Environment", WM_SETTINGCHANGE, L"Environment", false},
                      MessageCase{"NoArea", WM_SETTINGCHANGE, nullptr, false},
                      MessageCase{"DisplayChange", WM_DISPLAYCHANGE, nullptr, false}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

} // namespace
} // namespace vekta
