#pragma once

#include "standby/window_background.h"

#include <vector>

namespace vekta::test {

// Takes over the black of the windows it is given, as a window system would
// (`fills`), or refuses it; records the windows.
class FakeWindowBackground : public WindowBackground {
  public:
    bool fills = true;
    std::vector<const QWindow*> filled;

    bool fillBlack(QWindow& window) override {
        if (fills)
            filled.push_back(&window);
        return fills;
    }
};

} // namespace vekta::test
