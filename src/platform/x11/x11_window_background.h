#pragma once

#include "standby/window_background.h"

namespace vekta {

// The X server paints the window's background pixel, the screen's black,
// into every part of the window that is exposed, before the program hears of
// it.
class X11WindowBackground : public WindowBackground {
  public:
    bool fillBlack(QWindow& window) override;
};

} // namespace vekta
