/*
 * Measures spans between wall instants and plans each wake-up of the second timer.
 */
#include "reading/second_tick.h"

namespace vekta {

std::int64_t nanosBetween(WallTime from, WallTime to) {
    return (to.seconds - from.seconds) * 1'000'000'000 + (to.nanos - from.nanos);
}

TickPlan SecondTick::onWake(WallTime now) {
    TickPlan plan;
    // Showing 100 and waking at 100.999 gives no refresh and arms 101.000. The first wake always
    // refreshes, since shown_ starts empty.
    plan.refresh = shown_ != now.seconds;
    shown_ = now.seconds;
    plan.wakeAt = {now.seconds + 1, 0};
    return plan;
}

} // namespace vekta
