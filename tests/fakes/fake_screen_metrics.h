#pragma once

#include "geometry/screen_metrics.h"

#include <vector>

namespace vekta::test {

// One 1280 x 1024 screen at 96 dpi unless the test says otherwise.
class FakeScreenMetrics : public ScreenMetrics {
  public:
    TwipsPerPixel factors{15.0, 15.0};
    std::vector<PixelRect> all{{0, 0, 1280, 1024}};

    TwipsPerPixel twipsPerPixel() const override { return factors; }
    PixelRect primaryScreen() const override { return all.front(); }
    std::vector<PixelRect> screens() const override { return all; }
    // The screens have no panels: a work area is its whole screen.
    PixelRect workAreaAt(int x, int y) const override {
        for (const PixelRect& s : all)
            if (x >= s.x && x < s.x + s.width && y >= s.y && y < s.y + s.height)
                return s;
        return all.front();
    }
    void watchChanges(std::function<void()> changed) override { onChange = std::move(changed); }

    // Replaces the screens and tells the watcher, as the window system would.
    void change(std::vector<PixelRect> screens) {
        all = std::move(screens);
        if (onChange)
            onChange();
    }
    std::function<void()> onChange;
};

} // namespace vekta::test
