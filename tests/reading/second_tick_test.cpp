#include "reading/second_tick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vekta {
namespace {

constexpr std::int64_t kNs = 1'000'000'000;
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kStart = 1'711'846'795; // 31 March 2024, 00:59:55 UTC

// The zone of Berlin around the change to summer time at 01:00 UTC.
std::int64_t berlin(std::int64_t utc) {
    return utc < 1'711'846'800 ? 3600 : 7200;
}

// A machine whose wall clock the test can set, running the second tick as
// the clock window does: read the wall clock on each wake-up, show the
// reading when told to, arm the timer for the next instant. The timer wakes
// at the armed instant plus a lateness the test chooses, or at once when
// the wall clock is set.
class Machine {
  public:
    SecondTick tick;
    std::int64_t realNs = kStart * kNs + 400 * kMs; // real time, never set
    std::int64_t setNs = 0;                         // what setting the clock added
    std::function<std::int64_t(std::int64_t)> zone = berlin;
    WallTime armed;

    struct Shown {
        std::string local;  // hh:mm:ss
        std::int64_t lagMs; // after the start of its second on the wall clock
    };
    std::vector<Shown> shown;
    std::vector<WallTime> arms;

    Machine() { wake(); }

    WallTime wall() const {
        const std::int64_t ns = realNs + setNs;
        return {ns / kNs, static_cast<std::int32_t>(ns % kNs)};
    }
    void wake() {
        const WallTime now = wall();
        const TickPlan plan = tick.onWake(now);
        if (plan.refresh) {
            const std::int64_t local = now.seconds + zone(now.seconds);
            char text[16];
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(local / 3600 % 24),
                          int(local / 60 % 60), int(local % 60));
            shown.push_back({text, now.nanos / kMs});
        }
        armed = plan.wakeAt;
        arms.push_back(armed);
    }
    // Sleeps until the armed instant, then `lateMs` longer, and wakes.
    void sleep(std::int64_t lateMs = 0) {
        const std::int64_t left = nanosBetween(wall(), armed);
        realNs += (left > 0 ? left : 0) + lateMs * kMs;
        wake();
    }
    // The wall clock is set while the timer sleeps: the timer wakes at once.
    void setClock(std::int64_t byMs) {
        setNs += byMs * kMs;
        wake();
    }
    std::vector<std::string> locals() const {
        std::vector<std::string> out;
        for (const Shown& s : shown)
            out.push_back(s.local);
        return out;
    }
};

using Texts = std::vector<std::string>;

TEST(SecondTick, EachWakeUpShowsANewSecondOnceAndArmsTheNextWholeSecond) {
    const struct {
        const char* what;
        std::optional<std::int64_t> shownBefore;
        WallTime now;
        bool refresh;
        WallTime next;
    } cases[] = {
        {"first wake-up, mid-second", std::nullopt, {100, 400'000'000}, true, {101, 0}},
        {"on the boundary", 99, {100, 0}, true, {101, 0}},
        {"late by 0.7 s", 99, {100, 700'000'000}, true, {101, 0}},
        {"early, the old second still on the clock", 99, {99, 999'950'000}, false, {100, 0}},
        {"again in the same second", 100, {100, 200'000'000}, false, {101, 0}},
        {"clock set forward an hour", 100, {3700, 500'000'000}, true, {3701, 0}},
        {"clock set back an hour", 3700, {100, 500'000'000}, true, {101, 0}},
    };
    for (const auto& c : cases) {
        SecondTick tick;
        if (c.shownBefore)
            tick.onWake({*c.shownBefore, 0});
        const TickPlan plan = tick.onWake(c.now);
        EXPECT_EQ(plan.refresh, c.refresh) << c.what;
        EXPECT_EQ(plan.wakeAt, c.next) << c.what;
    }
}

TEST(SecondTick, LateWakeUpsNeverAddUp) {
    Machine m;
    // Wake-ups late by up to 0.9 s, in an uneven pattern, for ten minutes.
    const std::int64_t lateness[] = {0, 3, 250, 1, 900, 0, 40, 17, 600, 2, 0, 120};
    for (int i = 0; i < 600; ++i)
        m.sleep(lateness[i % 12]);
    ASSERT_EQ(m.shown.size(), 601u);
    for (std::size_t i = 1; i < m.shown.size(); ++i) {
        EXPECT_EQ(m.shown[i].lagMs, lateness[(i - 1) % 12]) << i;
        EXPECT_NE(m.shown[i].local, m.shown[i - 1].local) << i;
    }
    // Every second shown, none twice: the last reading is ten minutes on.
    EXPECT_EQ(m.shown.front().local, "01:59:55");
    EXPECT_EQ(m.shown.back().local, "03:09:55"); // summer time began on the way
    for (const WallTime& at : m.arms)
        EXPECT_EQ(at.nanos, 0);
}

TEST(SecondTick, AClockSetForwardOrBackShowsAtOnceAndTicksOnFromThere) {
    Machine m;
    m.sleep();
    m.setClock(3600'000 + 300); // at 01:59:56.0 forward by an hour and 0.3 s
    m.sleep();
    m.realNs += 200 * kMs;
    m.setClock(-2 * 3600'000); // at 03:59:57.2 back by two hours, to winter time
    m.sleep();
    m.sleep();
    EXPECT_EQ(m.locals(), (Texts{"01:59:55", "01:59:56", "03:59:56", "03:59:57", "00:59:57",
                                 "00:59:58", "00:59:59"}));
    EXPECT_EQ(m.shown[2].lagMs, 300);
    EXPECT_EQ(m.shown[4].lagMs, 200);
    EXPECT_EQ(m.shown[5].lagMs, 0);
}

TEST(SecondTick, AClockSetWithinTheSecondShowsNothingAndKeepsTheNextSecond) {
    Machine m;        // 01:59:55.4
    m.setClock(500);  // to .9
    m.setClock(-800); // to .1
    EXPECT_EQ(m.locals(), Texts{"01:59:55"});
    EXPECT_EQ(m.armed, (WallTime{kStart + 1, 0}));
    m.sleep();
    EXPECT_EQ(m.locals(), (Texts{"01:59:55", "01:59:56"}));
}

TEST(SecondTick, TheChangeToSummerTimeComesOnTheSameTicks) {
    Machine m;
    for (int i = 0; i < 6; ++i)
        m.sleep(1);
    EXPECT_EQ(m.locals(), (Texts{"01:59:55", "01:59:56", "01:59:57", "01:59:58", "01:59:59",
                                 "03:00:00", "03:00:01"}));
    for (std::size_t i = 1; i < m.shown.size(); ++i)
        EXPECT_EQ(m.shown[i].lagMs, 1);
}

TEST(SecondTick, AChangeOfTimeZoneShowsOnTheNextTick) {
    Machine m;
    m.sleep();
    m.realNs += 300 * kMs;
    m.zone = [](std::int64_t) { return -5 * 3600; }; // the user moves to New York
    m.sleep();
    EXPECT_EQ(m.locals(), (Texts{"01:59:55", "01:59:56", "19:59:57"}));
    EXPECT_EQ(m.shown.back().lagMs, 0);
}

} // namespace
} // namespace vekta
