/*
 * Watches one drag at a time for signs that the window's own moves are ignored; once that verdict
 * is reached, it stays set.
 */
#include "clock/own_move_check.h"

namespace vekta {

void OwnMoveCheck::dragStarted(int x, int y, std::int64_t nowMs) {
    dragging_ = true;
    startX_ = x;
    startY_ = y;
    startMs_ = nowMs;
    requests_ = 0;
}

bool OwnMoveCheck::moveRequested(int requestedX, int requestedY, int actualX, int actualY,
                                 std::int64_t nowMs) {
    if (ignored_ || !dragging_)
        return ignored_;
    const bool stayed = actualX == startX_ && actualY == startY_;
    if (!stayed) {
        dragging_ = false; // the window follows: nothing more to learn from this drag
        return false;
    }
    if (requestedX == startX_ && requestedY == startY_)
        return false;
    ++requests_;
    // Both five requests with the window still in place and 300 ms since the press are needed, so
    // a slow first move is not taken as ignored.
    ignored_ = requests_ >= kRequests && nowMs - startMs_ >= kWaitMs;
    return ignored_;
}

} // namespace vekta
