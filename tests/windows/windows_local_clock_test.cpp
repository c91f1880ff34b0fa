/*
 * Tests WindowsLocalClock against Windows' own calls. read() must match GetLocalTime and time()
 * and agree on the second. steadyMs() must advance with a real sleep. longTimeText must equal
 * GetTimeFormatEx for the user's default locale.
 */
#include "platform/windows/windows_local_clock.h"

#include <QString>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include <windows.h>

namespace vekta {
namespace {

TEST(WindowsLocalClock, ReadsTheSystemsLocalTimeAndTheSameInstantInUtc) {
    WindowsLocalClock clock;
    // Up to three tries. A try is discarded when the local second changed between the two
    // GetLocalTime calls, since the reading could then match either one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SYSTEMTIME before{};
        GetLocalTime(&before);
        const std::time_t utcBefore = std::time(nullptr);
        const ClockReading reading = clock.read();
        SYSTEMTIME after{};
        GetLocalTime(&after);
        if (before.wSecond != after.wSecond)
            continue; // a second began in between: read again
        EXPECT_EQ(reading.local, (LocalDateTime{after.wYear, after.wMonth, after.wDay, after.wHour,
                                                after.wMinute, after.wSecond}));
        // utcBefore was read before the reading, so the two may differ by at most one second
        // boundary.
        EXPECT_LE(std::abs(reading.utcSeconds - std::int64_t(utcBefore)), 1);
        EXPECT_GE(reading.nanos, 0);
        EXPECT_LT(reading.nanos, 1'000'000'000);
        return;
    }
    FAIL() << "no reading within one second";
}

TEST(WindowsLocalClock, TheLocalTimeAndTheUtcSecondsAgreeOnTheSecond) {
    WindowsLocalClock clock;
    const ClockReading r = clock.read();
    // The local time is UTC shifted by whole minutes (the zone's bias).
    const std::int64_t secondOfMinute = ((r.utcSeconds % 60) + 60) % 60;
    EXPECT_EQ(r.local.second, secondOfMinute);
}

TEST(WindowsLocalClock, TheSteadyClockRunsOnWithRealTime) {
    WindowsLocalClock clock;
    const std::int64_t start = clock.steadyMs();
    Sleep(100);
    const std::int64_t spent = clock.steadyMs() - start;
    // The lower bound leaves 5 ms of slack below the 100 ms slept.
    EXPECT_GE(spent, 95);
    EXPECT_LT(spent, 1000);
}

struct TimeCase {
    int hour, minute, second;
};

class LongTimeTextTest : public ::testing::TestWithParam<TimeCase> {};

// The user's own long-time format, whatever it is, shows the minutes and the
// seconds with two digits; the text is the one Windows gives for the user's
// default locale.
TEST_P(LongTimeTextTest, IsTheUsersLongTimeFormat) {
    const TimeCase& t = GetParam();
    WindowsLocalClock clock;
    // The date is fixed; only the time of day varies between cases.
    const std::string text = clock.longTimeText({2010, 11, 29, t.hour, t.minute, t.second});
    char minuteSecond[8];
    std::snprintf(minuteSecond, sizeof minuteSecond, "%02d:%02d", t.minute, t.second);
    EXPECT_NE(text.find(minuteSecond), std::string::npos) << text;

    SYSTEMTIME time{};
    time.wYear = 2010;
    time.wMonth = 11;
    time.wDay = 29;
    time.wHour = WORD(t.hour);
    time.wMinute = WORD(t.minute);
    time.wSecond = WORD(t.second);
    wchar_t expected[96];
    // The return count includes the terminating null, hence n − 1 below. A result of 0 means
    // failure, so n > 1 also rules out an empty text.
    const int n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, expected, 96);
    ASSERT_GT(n, 1);
    EXPECT_EQ(QString::fromStdString(text), QString::fromWCharArray(expected, n - 1));
}

INSTANTIATE_TEST_SUITE_P(Times, LongTimeTextTest,
                         ::testing::Values(TimeCase{0, 0, 0}, TimeCase{7, 5, 9},
                                           TimeCase{12, 30, 59}, TimeCase{23, 59, 58}));

} // namespace
} // namespace vekta
