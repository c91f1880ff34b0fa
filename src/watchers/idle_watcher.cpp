#include "watchers/idle_watcher.h"

#include "settings/number_conversion.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vekta {
namespace {

// Stores a pixel coordinate in a 16-bit anchor field. A value that does not
// fit is not stored and the field keeps what it had.
void storeAnchor(std::int16_t& field, std::int32_t value) {
    if (value >= std::numeric_limits<std::int16_t>::min() &&
        value <= std::numeric_limits<std::int16_t>::max())
        field = static_cast<std::int16_t>(value);
}

} // namespace

std::int32_t idleLimit(std::string_view ssaverTime) {
    const auto minutes = toDouble(ssaverTime);
    if (!minutes)
        return 0;
    const double ticks = roundHalfEven(*minutes * 500.0);
    if (ticks < std::numeric_limits<std::int32_t>::min() ||
        ticks > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(ticks);
}

std::int64_t IdleWatcher::countedMs(std::int64_t nowMs) const {
    return countedMs_ + (enabled_ ? std::max<std::int64_t>(nowMs - sinceMs_, 0) : 0);
}

std::int16_t IdleWatcher::idleTicks(std::int64_t nowMs) const {
    return static_cast<std::int16_t>(std::min<std::int64_t>(countedMs(nowMs) / kTickMs, kCeiling));
}

void IdleWatcher::setOptions(std::int64_t nowMs, std::string_view ssaver,
                             std::string_view ssaverTime) {
    // "SSaver" switches the watcher; a value that is not a number cannot be
    // tested and so lets the watcher run.
    const auto on = toDouble(ssaver);
    const bool enable = !on || *on == 1.0;
    if (enable != enabled_) {
        // Switching off freezes the count where it stands; on, it runs on.
        countedMs_ = countedMs(nowMs);
        sinceMs_ = nowMs;
        enabled_ = enable;
    }
    const std::int32_t limit = idleLimit(ssaverTime);
    if (limit != limit_) {
        // A new limit that the count has already passed is reached only
        // after the next restart.
        limit_ = limit;
        limitLooked_ = limit_ < kCeiling && idleTicks(nowMs) >= limit_;
    }
}

void IdleWatcher::restart(std::int64_t atMs) {
    countedMs_ = 0;
    sinceMs_ = atMs;
    limitLooked_ = false;
}

void IdleWatcher::pointerAt(std::int64_t atMs, std::int32_t x, std::int32_t y) {
    if (!enabled_)
        return;
    const bool anchorSet = anchorX_ != 0 || anchorY_ != 0;
    if (x == lastCursorX_ && y == lastCursorY_) {
        cursorStill_ = true;
    } else if ((std::abs(anchorX_ - x) > 4 || std::abs(anchorY_ - y) > 4) && anchorSet) {
        // Moved away: the count restarts, the anchor stays at the old place.
        lastCursorX_ = x;
        lastCursorY_ = y;
        cursorStill_ = false;
        restart(atMs);
    } else {
        // Moved a little, or the first movement: the anchor follows.
        storeAnchor(anchorX_, x);
        storeAnchor(anchorY_, y);
        lastCursorX_ = x;
        lastCursorY_ = y;
    }
}

void IdleWatcher::inputAt(std::int64_t atMs) {
    if (!enabled_)
        return;
    cursorStill_ = false;
    restart(atMs);
}

bool IdleWatcher::setPointerSight(bool pointerCanHide, bool inputSeenWhereItHides) {
    pointerUnseen_ = pointerCanHide && !inputSeenWhereItHides;
    return pointerUnseen_;
}

std::optional<std::int64_t> IdleWatcher::deadlineMs(std::int64_t nowMs) const {
    if (!enabled_ || pointerUnseen_ || limit_ <= 0 || limit_ > kCeiling || limitLooked_)
        return std::nullopt;
    // At the ceiling the count stays at the limit: the looks that come
    // anyway are enough.
    if (limit_ == kCeiling && idleTicks(nowMs) == kCeiling)
        return std::nullopt;
    // The moment the count gets to the limit; in the past when a look is
    // still owed (the caller looks at once).
    return sinceMs_ - countedMs_ + std::int64_t{limit_} * kTickMs;
}

bool IdleWatcher::decidesAt(std::int64_t nowMs) const {
    // Below the ceiling the first look at or after the moment of the limit
    // decides (a look that comes late, under load, still counts); later
    // looks find the limit passed. At the ceiling the count stays at the
    // limit for good, and every look decides.
    return enabled_ && !pointerUnseen_ && limit_ > 0 && limit_ <= kCeiling &&
           idleTicks(nowMs) >= limit_ && (limit_ == kCeiling || !limitLooked_);
}

bool IdleWatcher::standbyDue(std::int64_t nowMs, bool standbyActive) {
    if (!decidesAt(nowMs))
        return false;
    if (limit_ < kCeiling)
        limitLooked_ = true;
    return cursorStill_ && !standbyActive;
}

} // namespace vekta
