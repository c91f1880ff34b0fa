#pragma once

#include "geometry/twips.h"

#include <functional>
#include <vector>

namespace vekta {

// A rectangle in screen pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The screens as the window system reports them, in logical pixels.
class ScreenMetrics {
  public:
    virtual ~ScreenMetrics() = default;
    virtual TwipsPerPixel twipsPerPixel() const = 0;
    virtual PixelRect primaryScreen() const = 0;
    virtual std::vector<PixelRect> screens() const = 0;
    // The part of the screen showing the point that windows may cover
    // (without panels and docks); the primary screen's when no screen shows
    // the point.
    virtual PixelRect workAreaAt(int x, int y) const = 0;
    // Calls `changed` whenever a screen is added, removed or resized.
    virtual void watchChanges(std::function<void()> changed) { (void)changed; }
};

} // namespace vekta
