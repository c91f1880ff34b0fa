#pragma once

#include "standby/window_background.h"

namespace vekta {

// Windows fills a window only with its class's brush, and Qt's window
// classes, shared by all of the program's windows, have none: the program
// draws the black itself.
class WindowsWindowBackground : public WindowBackground {
  public:
    bool fillBlack(QWindow&) override { return false; }
};

} // namespace vekta
