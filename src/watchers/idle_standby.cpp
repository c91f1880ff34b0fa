#include "watchers/idle_standby.h"

#include "standby/pointer.h"

#include <algorithm>

namespace vekta {

IdleStandby::IdleStandby(const SteadyClock& clock, Pointer& pointer, TimerFactory& timers,
                         Hooks hooks)
    : clock_(clock), pointer_(pointer), hooks_(std::move(hooks)),
      deadlineTimer_(timers.makeTimer()), motionTimer_(timers.makeTimer()) {
    deadlineTimer_->onTimeout([this] { lookNow(); });
    motionTimer_->onTimeout([this] { lookAtPointer(lastMotionMs_); });
}

void IdleStandby::setOptions(std::string_view enabled, std::string_view limit) {
    idle_.setOptions(clock_.steadyMs(), enabled, limit);
}

bool IdleStandby::setPointerSight(const PointerSight& sight) {
    const bool unseen = idle_.setPointerSight(sight.canHide, sight.inputSeenWhereItHides);
    // The sight can change late (a source's answer came): the deadline
    // follows it.
    armDeadline();
    return unseen;
}

void IdleStandby::lookNow() {
    lookAtPointer(clock_.steadyMs());
}

void IdleStandby::lookOnSecond() {
    if (stopped_)
        return;
    const std::int64_t now = clock_.steadyMs();
    if (idle_.decidesAt(now)) {
        lookNow();
        return;
    }
    // An answer asked for before a fresh look is older than what that look
    // found: taken, it would look like a move back.
    const bool current = secondAskedMs_ && lastLookMs_ <= *secondAskedMs_;
    const auto p = pointer_.positionAskedBefore();
    secondAskedMs_ = now;
    if (p && current)
        idle_.pointerAt(now, p->x, p->y);
    decide();
}

void IdleStandby::onActivity(const Activity& activity) {
    if (stopped_)
        return;
    if (activity.kind == Activity::Kind::Input) {
        idle_.inputAt(activity.atMs);
        decide();
        return;
    }
    lastMotionMs_ = activity.atMs;
    const std::int64_t sinceLook = clock_.steadyMs() - lastLookMs_;
    if (sinceLook >= IdleWatcher::kTickMs)
        lookAtPointer(lastMotionMs_);
    else if (!motionTimer_->isActive())
        motionTimer_->start(IdleWatcher::kTickMs - sinceLook);
}

void IdleStandby::stop() {
    stopped_ = true;
    deadlineTimer_->stop();
    motionTimer_->stop();
}

std::optional<std::int64_t> IdleStandby::deadlineMs() const {
    return idle_.deadlineMs(clock_.steadyMs());
}

void IdleStandby::lookAtPointer(std::int64_t atMs) {
    if (stopped_)
        return;
    lastLookMs_ = clock_.steadyMs();
    // A pointer that cannot be read leaves the idle fields as they were.
    if (const auto p = pointer_.position())
        idle_.pointerAt(atMs, p->x, p->y);
    decide();
}

void IdleStandby::decide() {
    // At the limit, input still going on restarts the count now.
    if (hooks_.inputGoingOn && idle_.decidesAt(clock_.steadyMs()) && hooks_.inputGoingOn())
        idle_.inputAt(clock_.steadyMs());
    const bool due = idle_.standbyDue(clock_.steadyMs(), hooks_.standbyActive());
    armDeadline();
    if (!due)
        return;
    // Showing the standby screen returns only once it has closed.
    hooks_.standbyDue();
    armDeadline();
}

// The count mostly waits with its deadline unchanged: the running timer is
// left alone then, and nothing runs while the count only waits.
void IdleStandby::armDeadline() {
    if (stopped_)
        return;
    const std::int64_t now = clock_.steadyMs();
    const auto at = idle_.deadlineMs(now);
    if (!at) {
        deadlineTimer_->stop();
        return;
    }
    if (*at - now <= kPrepareAheadSeconds * 1000)
        hooks_.prepare();
    if (deadlineTimer_->isActive() && *at == armedForMs_)
        return;
    armedForMs_ = *at;
    deadlineTimer_->start(std::clamp<std::int64_t>(*at - now, 0, 24LL * 3600 * 1000));
}

} // namespace vekta
