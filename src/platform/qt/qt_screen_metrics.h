#pragma once

#include "geometry/screen_metrics.h"

namespace vekta {

// Screens as Qt reports them, in device-independent pixels.
class QtScreenMetrics : public ScreenMetrics {
  public:
    TwipsPerPixel twipsPerPixel() const override;
    PixelRect primaryScreen() const override;
    std::vector<PixelRect> screens() const override;
    PixelRect workAreaAt(int x, int y) const override;
    void watchChanges(std::function<void()> changed) override;
};

} // namespace vekta
