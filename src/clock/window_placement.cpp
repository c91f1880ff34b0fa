#include "clock/window_placement.h"

namespace vekta {
namespace {

bool meetsAnyScreen(TwipsPoint p, double w, double h, const ScreenLayout& screens) {
    const TwipsRect window{p.x, p.y, w, h};
    for (const TwipsRect& s : screens.screens) {
        if (window.intersects(s))
            return true;
    }
    return false;
}

} // namespace

TwipsPoint restoredPosition(const StoredPosition& stored, TwipsPoint start,
                            const ScreenLayout& screens) {
    TwipsPoint p = start;
    const bool bothNumbers = stored.x && stored.y;
    if (!bothNumbers || *stored.x < screens.primaryWidth || *stored.y < screens.primaryHeight) {
        if (stored.x)
            p.x = *stored.x;
        if (stored.y)
            p.y = *stored.y;
    }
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
    const TwipsPoint p = restoredPosition(stored, start, screens);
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
