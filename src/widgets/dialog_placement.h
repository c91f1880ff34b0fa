#pragma once

#include "geometry/screen_metrics.h"

// Where a dialog opens: centred over its owner, the clock window.
namespace vekta {

struct PixelPoint {
    int x = 0;
    int y = 0;

    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// The top-left corner that centres a width x height dialog over the owner,
// moved just far enough to lie inside the screen's work area. The clock often
// sits at a screen edge; centred over it, the dialog's title bar, its only drag
// handle, would end up off the screen. A dialog larger than the work area is
// put at the work area's top-left corner so that its title bar stays reachable.
PixelPoint centredOver(const PixelRect& owner, int width, int height, const PixelRect& workArea);

} // namespace vekta
