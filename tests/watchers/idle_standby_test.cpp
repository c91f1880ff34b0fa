#include "watchers/idle_standby.h"

#include "fakes/fake_local_clock.h"
#include "fakes/fake_pointer.h"
#include "fakes/fake_timers.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

// Idle standby on with a limit of 50 s, the pointer resting; standby opens
// and closes at once, as when a key closes the screen.
class IdleStandbyTest : public ::testing::Test {
  protected:
    test::FakeLocalClock clock;
    test::FakePointer pointer;
    test::FakeTimers timers{clock};
    bool standbyUp = false;
    int standbys = 0;
    int prepares = 0;
    bool inputGoingOn = false;
    IdleStandby idle{clock,
                     pointer,
                     timers,
                     {[this] { return standbyUp; }, [this] { ++standbys; }, [this] { ++prepares; },
                      [this] { return inputGoingOn; }}};

    IdleStandbyTest() {
        clock.steady = 1'000'000;
        pointer.at = {400, 300};
        idle.setOptions("1", "1");
        idle.lookNow();
    }
    // Time passes; the timers that fall due on the way fire.
    void pass(std::int64_t ms) {
        const std::int64_t end = clock.steady + ms;
        while (test::FakeTimers::Timer* t = timers.nextDue()) {
            if (*t->dueMs > end)
                break;
            clock.steady = std::max(clock.steady, *t->dueMs);
            t->fire();
            // The deadline timer runs exactly while a deadline lies ahead.
            EXPECT_EQ(timers.running() > 0, idle.deadlineMs().has_value());
        }
        clock.steady = end;
    }
};

TEST_F(IdleStandbyTest, TheDeadlineTimerAloneBringsStandbyAtTheLimit) {
    idle.lookNow(); // a second look finds the pointer still
    ASSERT_TRUE(idle.deadlineMs().has_value());
    EXPECT_EQ(*idle.deadlineMs(), 1'050'000);
    pass(49'999);
    EXPECT_EQ(standbys, 0);
    pass(1);
    EXPECT_EQ(standbys, 1);
    EXPECT_LE(pointer.positionReads, 3) << "the count waited without looking";
}

TEST_F(IdleStandbyTest, ALookFiveSecondsAheadMakesTheScreenReady) {
    idle.lookNow();
    pass(44'999);
    idle.lookNow();
    EXPECT_EQ(prepares, 0);
    pass(1);
    idle.lookNow();
    EXPECT_EQ(prepares, 1);
    pass(5'000);
    EXPECT_EQ(standbys, 1);
}

TEST_F(IdleStandbyTest, NoStandbyWhileItIsUpOrOffAndNothingAfterStop) {
    standbyUp = true;
    idle.lookNow();
    pass(60'000);
    EXPECT_EQ(standbys, 0);

    standbyUp = false;
    idle.setOptions("0", "1");
    idle.onActivity({Activity::Kind::Input, clock.steady});
    pass(600'000);
    EXPECT_EQ(standbys, 0);
    EXPECT_EQ(timers.running(), 0);

    idle.setOptions("1", "1");
    idle.lookNow();
    idle.stop();
    const int reads = pointer.positionReads;
    idle.onActivity({Activity::Kind::PointerMotion, clock.steady});
    idle.lookNow();
    pass(600'000);
    EXPECT_EQ(standbys, 0);
    EXPECT_EQ(pointer.positionReads, reads);
    EXPECT_EQ(timers.running(), 0);
}

TEST_F(IdleStandbyTest, InputGoingOnAtTheLimitRestartsTheCountThere) {
    idle.lookNow();
    inputGoingOn = true;
    pass(50'000);
    EXPECT_EQ(standbys, 0);
    ASSERT_TRUE(idle.deadlineMs().has_value());
    EXPECT_EQ(*idle.deadlineMs(), 1'100'000) << "restarted at the limit";
    inputGoingOn = false;
    pass(50'000);
    EXPECT_EQ(standbys, 1);
}

// The second's look takes the answer to the look asked for a second before,
// as an X server's answers come, so that it never waits for one.
class IdleStandbySecondLooksTest : public IdleStandbyTest {
  protected:
    IdleStandbySecondLooksTest() { pointer.answersLate = true; }
    // Second looks on every whole second up to `endMs` after the start.
    void secondsTo(std::int64_t endMs) {
        while (clock.steady + 1'000 <= 1'000'000 + endMs) {
            pass(1'000);
            idle.lookOnSecond();
        }
    }
};

TEST_F(IdleStandbySecondLooksTest, AWarpIsSeenOneSecondLaterWithoutWaiting) {
    secondsTo(20'000);
    const int reads = pointer.positionReads;
    pass(500);
    pointer.at = {900, 700}; // warped by another program: no motion event
    pass(500);
    idle.lookOnSecond(); // answers where the pointer stood at 20 s
    ASSERT_TRUE(idle.deadlineMs().has_value());
    EXPECT_EQ(*idle.deadlineMs(), 1'050'000);
    secondsTo(22'000); // answers the warp
    ASSERT_TRUE(idle.deadlineMs().has_value());
    EXPECT_EQ(*idle.deadlineMs(), 1'072'000);
    EXPECT_EQ(pointer.positionReads, reads) << "a second look waited for an answer";
    secondsTo(100'000);
    EXPECT_EQ(standbys, 1);
}

TEST_F(IdleStandbySecondLooksTest, AnAnswerOlderThanAFreshLookIsNotAMoveBack) {
    secondsTo(30'000);
    pass(200);
    pointer.at = {900, 700};
    idle.onActivity({Activity::Kind::PointerMotion, clock.steady}); // looked at at once
    ASSERT_EQ(*idle.deadlineMs(), 1'080'200);
    pass(800);
    idle.lookOnSecond(); // answers where the pointer stood at 30 s: {400, 300}
    secondsTo(35'000);
    EXPECT_EQ(*idle.deadlineMs(), 1'080'200) << "the old place counted as a move back and away";
    secondsTo(100'000);
    EXPECT_EQ(standbys, 1);
}

TEST_F(IdleStandbySecondLooksTest, TheLookThatDecidesStandbyIsFresh) {
    idle.lookNow(); // the pointer rests: standby is due at 50 s
    secondsTo(49'000);
    pass(500);
    pointer.at = {900, 700}; // warped half a second before the limit
    clock.steady = 1'050'000;
    // The second's look comes before the deadline timer: an answer asked
    // for at 49 s would find the pointer resting.
    idle.lookOnSecond();
    EXPECT_EQ(standbys, 0);
    EXPECT_EQ(*idle.deadlineMs(), 1'100'000);
}

} // namespace
} // namespace vekta
