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
    IdleStandby idle{
        clock,
        pointer,
        timers,
        {[this] { return standbyUp; }, [this] { ++standbys; }, [this] { ++prepares; }}};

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

} // namespace
} // namespace vekta
