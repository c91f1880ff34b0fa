#include "watchers/idle_watcher.h"

#include "settings/number_conversion.h"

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

std::int32_t IdleLimit(std::string_view ssaverTime) {
    const auto minutes = toDouble(ssaverTime);
    if (!minutes)
        return 0;
    const double ticks = roundHalfEven(*minutes * 500.0);
    if (ticks < std::numeric_limits<std::int32_t>::min() ||
        ticks > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(ticks);
}

bool IdleWatcher::tick(const IdleTickInput& in) {
    // "SSaver" switches the watcher; a value that is not a number cannot be
    // tested and so lets the watcher run.
    const auto ssaver = toDouble(in.ssaver);
    if (ssaver && *ssaver != 1.0)
        return false;

    // The count stops at the ceiling of its 16 bits instead of wrapping.
    if (IdleTicks < std::numeric_limits<std::int16_t>::max())
        ++IdleTicks;

    const std::int32_t limit = IdleLimit(in.ssaverTime);

    const std::int32_t x = in.cursorX;
    const std::int32_t y = in.cursorY;
    const bool anchorSet = AnchorX != 0 || AnchorY != 0;
    if (x == LastCursorX && y == LastCursorY) {
        CursorStill = true;
    } else if ((std::abs(AnchorX - x) > 4 || std::abs(AnchorY - y) > 4) && anchorSet) {
        // Moved away: the count restarts, the anchor stays at the old place.
        LastCursorX = x;
        LastCursorY = y;
        CursorStill = false;
        IdleTicks = 0;
    } else {
        // Moved a little, or the first movement: the anchor follows.
        storeAnchor(AnchorX, x);
        storeAnchor(AnchorY, y);
        LastCursorX = x;
        LastCursorY = y;
    }

    return IdleTicks == limit && CursorStill && !in.standbyActive;
}

} // namespace vekta
