#include "watchers/idle_watcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vekta {
namespace {

// Drives the watcher tick by tick and notes on which ticks (counted from 1
// over the whole run) it entered standby.
class IdleRun {
public:
    IdleWatcher watcher;
    std::string ssaver = "1";
    std::string ssaverTime = "4";
    bool standbyActive = false;
    int ticks = 0;
    std::vector<int> standbyOn;

    void rest(int n, int x, int y) {
        for (int i = 0; i < n; ++i)
            tick(x, y);
    }
    // One tick at each position in turn, `rounds` times over.
    void cycle(int rounds, const std::vector<std::pair<int, int>>& positions) {
        for (int r = 0; r < rounds; ++r)
            for (const auto& [x, y] : positions)
                tick(x, y);
    }
    void tick(int x, int y) {
        ++ticks;
        if (watcher.tick({ssaver, ssaverTime, x, y, standbyActive}))
            standbyOn.push_back(ticks);
    }
};

using Ticks = std::vector<int>;

TEST(IdleLimit, IsTheIdleTimeTimes500HalvesToEven) {
    const struct {
        const char* text;
        int limit;
    } cases[] = {
        {"4", 2000},   {"1", 500},  {"10", 5000}, {"0", 0},
        {"abc", 0},    {"", 0},     {"0.001", 0}, // 0.5 goes to the even 0
        {"0.003", 2},                             // 1.5 goes to the even 2
        {"66", 33000},                            // beyond what the 16-bit count can reach
        {"-1", -500},  {"1e10", 0},               // does not fit 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(IdleLimit(c.text), c.limit) << '"' << c.text << '"';
}

TEST(IdleWatcher, ARestingPointerEntersStandbyOnceWhenTheCountReachesTheLimit) {
    IdleRun run;
    run.rest(6000, 500, 400);
    // The first tick finds the pointer away from (0, 0) and sets the anchor;
    // the 2000th tick brings the count to the limit of "SSaverTime" 4.
    EXPECT_EQ(run.standbyOn, Ticks{2000});
}

TEST(IdleWatcher, TremblingWithinFourPixelsOfTheAnchorDoesNotDelayStandby) {
    IdleRun run;
    run.rest(10, 500, 400);
    // Still ticks between small moves; each move drags the anchor along.
    run.cycle(1000, {{502, 401}, {502, 401}, {498, 404}, {498, 404}, {500, 400}, {500, 400}});
    EXPECT_EQ(run.standbyOn, Ticks{2000});
    EXPECT_EQ(run.watcher.AnchorX, 500);
    EXPECT_EQ(run.watcher.AnchorY, 400);
}

TEST(IdleWatcher, UpToFourPixelsFromTheAnchorOnEachAxisIsNoMoveAway) {
    const struct {
        int dx;
        int dy;
        bool restarts;
    } cases[] = {{4, 4, false}, {-4, -4, false}, {4, -3, false},
                 {5, 0, true},  {0, -5, true},   {-5, 4, true}};
    for (const auto& c : cases) {
        IdleRun run;
        run.rest(1500, 500, 400); // anchor (500, 400), count 1500
        run.tick(500 + c.dx, 400 + c.dy);
        EXPECT_EQ(run.watcher.IdleTicks, c.restarts ? 0 : 1501) << c.dx << "," << c.dy;
        run.rest(2000, 500 + c.dx, 400 + c.dy);
        EXPECT_EQ(run.standbyOn, Ticks{c.restarts ? 1501 + 2000 : 2000}) << c.dx << "," << c.dy;
    }
}

TEST(IdleWatcher, AfterAMoveAwayEveryTrembleRestartsUntilThePointerRestsTheFullLimit) {
    IdleRun run;
    run.rest(100, 500, 400); // anchor at (500, 400)
    run.tick(900, 700);      // moved away; the anchor stays behind
    run.cycle(300, {{901, 700}, {900, 700}});
    EXPECT_EQ(run.watcher.IdleTicks, 0);
    EXPECT_EQ(run.watcher.AnchorX, 500);
    EXPECT_EQ(run.watcher.AnchorY, 400);

    const int restStart = run.ticks;
    run.rest(2500, 900, 700);
    EXPECT_EQ(run.standbyOn, Ticks{restStart + 2000});
}

TEST(IdleWatcher, APointerMovingALittleOnEveryTickLetsTheLimitPass) {
    IdleRun run;
    // No resting tick: CursorStill stays false on the tick of the limit.
    run.cycle(1500, {{500, 400}, {501, 400}});
    EXPECT_GT(run.watcher.IdleTicks, 2000);
    // Resting afterwards does not help: the count is already beyond the limit.
    run.rest(5000, 501, 400);
    EXPECT_TRUE(run.standbyOn.empty());
}

TEST(IdleWatcher, SSaverOffFreezesEveryFieldAndOnContinuesTheCount) {
    IdleRun run;
    run.rest(300, 500, 400);
    const IdleWatcher before = run.watcher;

    run.ssaver = "0";
    run.rest(5100, 800, 600);
    EXPECT_TRUE(run.standbyOn.empty());
    EXPECT_EQ(run.watcher.IdleTicks, before.IdleTicks);
    EXPECT_EQ(run.watcher.LastCursorX, before.LastCursorX);
    EXPECT_EQ(run.watcher.AnchorX, before.AnchorX);
    EXPECT_EQ(run.watcher.CursorStill, before.CursorStill);

    run.ssaver = "1";
    run.rest(3000, 500, 400);
    EXPECT_EQ(run.standbyOn, Ticks{5400 + 1700});
}

TEST(IdleWatcher, SSaverThatIsNotANumberRunsTheWatcherAndOtherNumbersStopIt) {
    const struct {
        const char* ssaver;
        bool standby;
    } cases[] = {{"1", true},  {"ja", true}, {"", true},   {"1.0", true},
                 {"0", false}, {"2", false}, {"-1", false}};
    for (const auto& c : cases) {
        IdleRun run;
        run.ssaver = c.ssaver;
        run.rest(2500, 500, 400);
        EXPECT_EQ(run.standbyOn.size(), c.standby ? 1u : 0u) << '"' << c.ssaver << '"';
    }
}

TEST(IdleWatcher, ALimitBelowTheCurrentCountIsReachedOnlyAfterTheNextRestart) {
    IdleRun run;
    run.rest(1000, 500, 400);
    run.ssaverTime = "1"; // limit 500, the count is at 1000
    run.rest(4000, 500, 400);
    EXPECT_TRUE(run.standbyOn.empty());

    run.tick(700, 400); // moved away
    const int restart = run.ticks;
    run.rest(1000, 700, 400);
    EXPECT_EQ(run.standbyOn, Ticks{restart + 500});
}

TEST(IdleWatcher, AnIdleTimeOfZeroOrNotANumberNeverEntersStandby) {
    for (const char* time : {"0", "vier"}) {
        IdleRun run;
        run.ssaverTime = time;
        run.rest(3000, 500, 400);
        run.tick(900, 400); // a restart: the count is 0 but CursorStill false
        run.rest(3000, 900, 400);
        EXPECT_TRUE(run.standbyOn.empty()) << '"' << time << '"';
    }
}

TEST(IdleWatcher, TheCountStopsAtThe16BitCeiling) {
    IdleRun run;
    run.ssaverTime = "66"; // limit 33000, out of the count's reach
    run.rest(40000, 500, 400);
    EXPECT_EQ(run.watcher.IdleTicks, 32767);
    EXPECT_TRUE(run.standbyOn.empty());

    IdleRun atCeiling;
    atCeiling.ssaverTime = "65.534"; // limit 32767
    atCeiling.rest(32767, 500, 400);
    EXPECT_EQ(atCeiling.standbyOn, Ticks{32767});
}

TEST(IdleWatcher, StandbyAlreadyUpAtTheLimitMeansNoSecondScreenUntilTheNextRestart) {
    IdleRun run;
    run.rest(1990, 500, 400);
    run.standbyActive = true; // opened by the standby command
    run.rest(20, 500, 400);
    run.standbyActive = false;
    run.rest(3000, 500, 400);
    EXPECT_TRUE(run.standbyOn.empty());

    run.tick(600, 400);
    const int restart = run.ticks;
    run.rest(2000, 600, 400);
    EXPECT_EQ(run.standbyOn, Ticks{restart + 2000});
}

TEST(IdleWatcher, AnAnchorAtTheOriginCountsAsUnset) {
    IdleRun run;
    run.rest(50, 2, 2); // anchor (2, 2)
    run.tick(0, 0);     // a small move: the anchor follows to (0, 0), which means unset
    run.rest(50, 0, 0);
    const int count = run.watcher.IdleTicks;
    run.tick(800, 600); // far away, but with no anchor it is only a small move
    EXPECT_EQ(run.watcher.IdleTicks, count + 1);
    EXPECT_EQ(run.watcher.AnchorX, 800);
    EXPECT_EQ(run.watcher.AnchorY, 600);
}

} // namespace
} // namespace vekta
