#pragma once

#include "geometry/twips.h"

#include <optional>
#include <vector>

// Where the clock window goes at start-up, from the stored position.
namespace vekta {

// The stored position as read from the store; nothing where a value does not
// convert to a number.
struct StoredPosition {
    std::optional<float> x, y;
    std::optional<float> xBackup, yBackup;
};

struct ScreenLayout {
    double primaryWidth = 0;  // twips
    double primaryHeight = 0; // twips
    TwipsRect primary;        // the primary screen, twips
    std::vector<TwipsRect> screens;
};

struct TwipsPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const TwipsPoint&, const TwipsPoint&) = default;
};

// The two checks against the primary screen's size: a corner before the right
// and bottom edges is taken as stored; one beyond them is replaced by the
// backup position. A check that cannot be evaluated acts as true, and a value
// that does not convert leaves that coordinate as it was.
TwipsPoint restoredPosition(const StoredPosition& stored, TwipsPoint start,
                            const ScreenLayout& screens);

// The stored place itself when its corner lies on any screen; otherwise the
// two checks, then a place the user can reach: when the window would meet
// no screen at all, the backup position if that is on a screen, otherwise the
// primary screen's top-left corner.
TwipsPoint startPosition(const StoredPosition& stored, TwipsPoint start, double windowWidth,
                         double windowHeight, const ScreenLayout& screens);

// After the screens changed: the window's place when it still meets a
// screen, otherwise the primary screen's top-left corner.
TwipsPoint reachablePosition(TwipsPoint current, double windowWidth, double windowHeight,
                             const ScreenLayout& screens);

} // namespace vekta
