/*
 * Chooses the clock window's corner at start-up and after screen changes, in twips. startPosition
 * takes a stored corner that lies on any screen; otherwise it runs restoredPosition's checks
 * against the primary screen's size. If the window would then meet no screen, it uses the backup
 * position or the primary screen's top-left corner.
 */
#include "clock/window_placement.h"

namespace vekta {
namespace {

// True when the window's rectangle overlaps a screen; edges that only touch do not count, since
// intersects compares strictly.
bool meetsAnyScreen(TwipsPoint p, double w, double h, const ScreenLayout& screens) {
    const TwipsRect window{p.x, p.y, w, h};
    for (const TwipsRect& s : screens.screens) {
        if (window.intersects(s))
            return true;
    }
    return false;
}

// Whether the point lies on one of the screens (their right and bottom
// edges lie just outside).
bool onAnyScreen(TwipsPoint p, const ScreenLayout& screens) {
    for (const TwipsRect& s : screens.screens) {
        if (p.x >= s.left && p.x < s.left + s.width && p.y >= s.top && p.y < s.top + s.height)
            return true;
    }
    return false;
}

} // namespace

TwipsPoint restoredPosition(const StoredPosition& stored, TwipsPoint start,
                            const ScreenLayout& screens) {
    TwipsPoint p = start;
    const bool bothNumbers = stored.x && stored.y;
    // Taken when either coordinate is missing or either lies before the primary screen's far edge;
    // only present coordinates overwrite start.
    if (!bothNumbers || *stored.x < screens.primaryWidth || *stored.y < screens.primaryHeight) {
        if (stored.x)
            p.x = *stored.x;
        if (stored.y)
            p.y = *stored.y;
    }
    // Runs second, so the backup wins when both checks hold: with primaryWidth 19200, a stored
    // 25000,500 passes the first check by y, then x above 19200 brings in the backup.
    if (!bothNumbers || *stored.x > screens.primaryWidth || *stored.y > screens.primaryHeight) {
        if (stored.xBackup)
            p.x = *stored.xBackup;
        if (stored.yBackup)
            p.y = *stored.yBackup;
    }
    return p;
}

TwipsPoint startPosition(const StoredPosition& stored, TwipsPoint start, double windowWidth,
                         double windowHeight, const ScreenLayout& screens) {
    // A place stored on any monitor, also one right of or below the primary
    // screen, is where the user left the clock.
    if (stored.x && stored.y && onAnyScreen({*stored.x, *stored.y}, screens))
        return {*stored.x, *stored.y};
    const TwipsPoint p = restoredPosition(stored, start, screens);
    // An empty screen list allows no check, and the restored place stands.
    if (screens.screens.empty() || meetsAnyScreen(p, windowWidth, windowHeight, screens))
        return p;
    if (stored.xBackup && stored.yBackup) {
        const TwipsPoint backup{*stored.xBackup, *stored.yBackup};
        if (meetsAnyScreen(backup, windowWidth, windowHeight, screens))
            return backup;
    }
    return {screens.primary.left, screens.primary.top};
}

TwipsPoint reachablePosition(TwipsPoint current, double windowWidth, double windowHeight,
                             const ScreenLayout& screens) {
    if (screens.screens.empty() || meetsAnyScreen(current, windowWidth, windowHeight, screens))
        return current;
    return {screens.primary.left, screens.primary.top};
}

} // namespace vekta
