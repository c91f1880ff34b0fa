#include "watchers/idle_watcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <string>
#include <vector>

namespace vekta {
namespace {

// Drives the watcher with a look at the pointer every 100 ms, as it gets
// while the pointer moves, and notes on which looks (counted from 1 over the
// whole run) it entered standby. The options are read before every look.
class IdleRun {
  public:
    IdleWatcher watcher;
    std::string ssaver = "1";
    std::string ssaverTime = "4";
    bool standbyActive = false;
    int ticks = 0;
    std::int64_t nowMs = 0;
    std::vector<int> standbyOn;

    IdleRun() { watcher.setOptions(0, ssaver, ssaverTime); }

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
        nowMs += IdleWatcher::kTickMs;
        watcher.setOptions(nowMs, ssaver, ssaverTime);
        watcher.pointerAt(nowMs, x, y);
        if (watcher.standbyDue(nowMs, standbyActive))
            standbyOn.push_back(ticks);
    }
    int count() const { return watcher.idleTicks(nowMs); }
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
        EXPECT_EQ(idleLimit(c.text), c.limit) << '"' << c.text << '"';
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
    EXPECT_EQ(run.watcher.sighting().anchorX, 500);
    EXPECT_EQ(run.watcher.sighting().anchorY, 400);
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
        EXPECT_EQ(run.count(), c.restarts ? 0 : 1501) << c.dx << "," << c.dy;
        run.rest(2000, 500 + c.dx, 400 + c.dy);
        EXPECT_EQ(run.standbyOn, Ticks{c.restarts ? 1501 + 2000 : 2000}) << c.dx << "," << c.dy;
    }
}

TEST(IdleWatcher, AfterAMoveAwayEveryTrembleRestartsUntilThePointerRestsTheFullLimit) {
    IdleRun run;
    run.rest(100, 500, 400); // anchor at (500, 400)
    run.tick(900, 700);      // moved away; the anchor stays behind
    run.cycle(300, {{901, 700}, {900, 700}});
    EXPECT_EQ(run.count(), 0);
    EXPECT_EQ(run.watcher.sighting().anchorX, 500);
    EXPECT_EQ(run.watcher.sighting().anchorY, 400);

    const int restStart = run.ticks;
    run.rest(2500, 900, 700);
    EXPECT_EQ(run.standbyOn, Ticks{restStart + 2000});
}

TEST(IdleWatcher, APointerMovingALittleOnEveryTickLetsTheLimitPass) {
    IdleRun run;
    // No resting tick: the pointer is not still on the tick of the limit.
    run.cycle(1500, {{500, 400}, {501, 400}});
    EXPECT_GT(run.count(), 2000);
    // Resting afterwards does not help: the count is already beyond the limit.
    run.rest(5000, 501, 400);
    EXPECT_TRUE(run.standbyOn.empty());
}

TEST(IdleWatcher, SSaverOffFreezesEveryFieldAndOnContinuesTheCount) {
    IdleRun run;
    run.rest(300, 500, 400);
    run.ssaver = "0";
    run.tick(500, 400); // the look that finds the option off stops the count
    const IdleWatcher before = run.watcher;
    const int frozen = run.count();
    EXPECT_EQ(frozen, 301);

    run.rest(5100, 800, 600);
    EXPECT_TRUE(run.standbyOn.empty());
    EXPECT_EQ(run.count(), frozen);
    EXPECT_EQ(run.watcher.sighting().lastX, before.sighting().lastX);
    EXPECT_EQ(run.watcher.sighting().anchorX, before.sighting().anchorX);
    EXPECT_EQ(run.watcher.sighting().still, before.sighting().still);
    EXPECT_FALSE(run.watcher.deadlineMs(run.nowMs).has_value());

    run.ssaver = "1";
    run.rest(3000, 500, 400);
    EXPECT_EQ(run.standbyOn, Ticks{5402 + 2000 - frozen});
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
        run.tick(900, 400); // a restart: the count is 0 but the pointer not still
        run.rest(3000, 900, 400);
        EXPECT_TRUE(run.standbyOn.empty()) << '"' << time << '"';
    }
}

TEST(IdleWatcher, TheCountStopsAtThe16BitCeiling) {
    IdleRun run;
    run.ssaverTime = "66"; // limit 33000, out of the count's reach
    run.rest(40000, 500, 400);
    EXPECT_EQ(run.count(), 32767);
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
    const int count = run.count();
    run.tick(800, 600); // far away, but with no anchor it is only a small move
    EXPECT_EQ(run.count(), count + 1);
    EXPECT_EQ(run.watcher.sighting().anchorX, 800);
    EXPECT_EQ(run.watcher.sighting().anchorY, 600);
}

// The watcher as the clock drives it at rest: a look at the pointer on every
// second tick, input as it comes, and one look at the deadline it names.
class SparseRun {
  public:
    IdleWatcher watcher;
    std::int64_t nowMs = 0;
    struct {
        int x;
        int y;
    } at{500, 400};
    bool standbyActive = false;
    std::vector<std::int64_t> standbyAtMs;

    explicit SparseRun(const char* ssaverTime = "1") { watcher.setOptions(0, "1", ssaverTime); }

    void look(std::int64_t ms) {
        watcher.pointerAt(ms, at.x, at.y);
        if (watcher.standbyDue(ms, standbyActive))
            standbyAtMs.push_back(ms);
    }
    // Runs to `untilMs`: the second ticks and the deadline, in time order.
    void runTo(std::int64_t untilMs) {
        while (true) {
            std::int64_t next = (nowMs / 1000 + 1) * 1000;
            const auto deadline = watcher.deadlineMs(nowMs);
            if (deadline && *deadline < next)
                next = std::max(*deadline, nowMs);
            if (next > untilMs)
                break;
            nowMs = next;
            look(nowMs);
        }
        nowMs = untilMs;
    }
};

TEST(IdleWatcher, APointerThatCanHideWhereNoInputIsSeenNeverRests) {
    const struct {
        bool canHide;
        bool inputSeenWhereItHides;
        bool unseen;
        Ticks standbyOn;
    } cases[] = {
        {false, false, false, {2000}}, // plain X: the looks see the pointer everywhere
        {true, true, false, {2000}},   // XWayland with the compositor's idle notices
        {true, false, true, {}},       // XWayland alone: a still place proves nothing
        {false, true, false, {2000}},
    };
    for (const auto& c : cases) {
        IdleRun run;
        EXPECT_EQ(run.watcher.setPointerSight(c.canHide, c.inputSeenWhereItHides), c.unseen);
        run.rest(6000, 500, 400);
        EXPECT_EQ(run.standbyOn, c.standbyOn) << c.canHide << c.inputSeenWhereItHides;
    }
    // Learned late, the rule holds from then on: no deadline is left armed.
    SparseRun run;
    run.runTo(20'000);
    ASSERT_TRUE(run.watcher.deadlineMs(run.nowMs).has_value());
    run.watcher.setPointerSight(true, false);
    EXPECT_FALSE(run.watcher.deadlineMs(run.nowMs).has_value());
    run.runTo(300'000);
    EXPECT_TRUE(run.standbyAtMs.empty());
}

TEST(IdleEvents, StandbyComesAtTheLimitAfterTheLastKeyWhateverTheSecondTicks) {
    for (const std::int64_t keyMs : {10'000, 12'345, 13'999}) {
        SparseRun run; // limit 500 ticks: 50 s
        run.runTo(keyMs);
        run.watcher.inputAt(keyMs);
        EXPECT_EQ(run.watcher.idleTicks(keyMs), 0);
        EXPECT_FALSE(run.watcher.sighting().still) << "a key counts as a move away";
        run.runTo(keyMs + 120'000);
        EXPECT_EQ(run.standbyAtMs, std::vector<std::int64_t>{keyMs + 50'000}) << keyMs;
    }
}

TEST(IdleEvents, KeysKeepStandbyAwayWhileThePointerRests) {
    SparseRun run;
    for (std::int64_t ms = 1'000; ms < 600'000; ms += 30'000) {
        run.runTo(ms);
        run.watcher.inputAt(ms);
    }
    EXPECT_TRUE(run.standbyAtMs.empty());
    run.runTo(700'000);
    EXPECT_EQ(run.standbyAtMs, std::vector<std::int64_t>{571'000 + 50'000});
}

TEST(IdleEvents, AWarpSeenOnASecondTickRestartsTheCountFromThatLook) {
    SparseRun run;
    run.runTo(20'500);
    run.at = {900, 700}; // warped by another program: no motion event
    run.runTo(21'000);   // the tick at 21 s sees it
    EXPECT_EQ(run.watcher.idleTicks(21'000), 0);
    run.runTo(200'000);
    EXPECT_EQ(run.standbyAtMs, std::vector<std::int64_t>{71'000});
}

TEST(IdleEvents, MotionWithinFourPixelsDoesNotMoveTheDeadlineAndBeyondDoes) {
    const struct {
        int dx;
        std::int64_t standbyMs;
    } cases[] = {{4, 50'000}, {5, 30'200 + 50'000}};
    for (const auto& c : cases) {
        SparseRun run;
        run.runTo(30'200);
        run.at = {500 + c.dx, 400};
        run.look(30'200); // the look that follows a motion event
        run.runTo(200'000);
        EXPECT_EQ(run.standbyAtMs, std::vector<std::int64_t>{c.standbyMs}) << c.dx;
    }
}

TEST(IdleEvents, ALateLookAtTheDeadlineStillCountsOnce) {
    SparseRun run;
    run.runTo(1'000); // the anchor is set, the pointer rests
    ASSERT_EQ(run.watcher.deadlineMs(1'000), std::optional<std::int64_t>(50'000));
    run.look(50'150); // the deadline's timer fired late under load
    run.look(50'151);
    run.runTo(200'000);
    EXPECT_EQ(run.standbyAtMs, std::vector<std::int64_t>{50'150});
    EXPECT_FALSE(run.watcher.deadlineMs(run.nowMs).has_value());
}

TEST(IdleEvents, AtTheCeilingEveryLaterLookMayBringStandby) {
    SparseRun run("65.534"); // limit 32767 ticks, the ceiling of the count
    run.runTo(3'276'000);
    EXPECT_TRUE(run.standbyAtMs.empty());
    run.standbyActive = true; // the standby command's screen is up at the limit
    run.runTo(3'280'000);
    EXPECT_EQ(run.watcher.idleTicks(run.nowMs), IdleWatcher::kCeiling);
    EXPECT_TRUE(run.standbyAtMs.empty());
    run.standbyActive = false; // closed without a move: the count still equals the limit
    run.runTo(3'281'000);
    EXPECT_EQ(run.standbyAtMs, std::vector<std::int64_t>{3'281'000});
}

TEST(IdleEvents, TheDeadlineFollowsRestartsAndLimitChanges) {
    SparseRun run("4");
    run.runTo(1'000);
    EXPECT_EQ(run.watcher.deadlineMs(1'000), std::optional<std::int64_t>(200'000));
    run.watcher.inputAt(5'000);
    EXPECT_EQ(run.watcher.deadlineMs(5'000), std::optional<std::int64_t>(205'000));
    run.watcher.setOptions(6'000, "1", "1");
    EXPECT_EQ(run.watcher.deadlineMs(6'000), std::optional<std::int64_t>(55'000));
    run.watcher.setOptions(60'000, "1", "0.5"); // 250 ticks: passed already
    EXPECT_FALSE(run.watcher.deadlineMs(60'000).has_value());
    run.watcher.setOptions(61'000, "0", "4");
    EXPECT_FALSE(run.watcher.deadlineMs(61'000).has_value());
}

} // namespace
} // namespace vekta
