#pragma once

#include "clock/window_placement.h"
#include "geometry/screen_metrics.h"
#include "standby/pointer.h"

namespace vekta {

// Where the clock window stands on the screens, worked out in twips as the
// stored place is kept and put back into pixels.
class ScreenPlacement {
  public:
    explicit ScreenPlacement(ScreenMetrics& screens) : screens_(screens) {}

    TwipsPerPixel factors() const { return screens_.twipsPerPixel(); }
    // The screens in twips.
    ScreenLayout layout() const;
    // The place at start-up for a window of the given size in pixels: the
    // stored place, its backup, or centred on the primary screen.
    PixelPoint startPlace(const StoredPosition& stored, int width, int height) const;
    // After the screens changed: the place itself while it still meets a
    // screen, otherwise the primary screen's top-left corner.
    PixelPoint reachablePlace(PixelPoint at, int width, int height) const;
    // Calls `changed` whenever a screen is added, removed or resized.
    void watchChanges(std::function<void()> changed) { screens_.watchChanges(std::move(changed)); }
    const ScreenMetrics& screens() const { return screens_; }

  private:
    PixelPoint toPixels(const TwipsPoint& p) const;

    ScreenMetrics& screens_;
};

} // namespace vekta
