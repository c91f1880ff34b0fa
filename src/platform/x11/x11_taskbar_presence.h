#pragma once

#include "clock/taskbar_presence.h"

namespace vekta {

// _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER in the window's
// _NET_WM_STATE before it is mapped; Qt keeps what it finds there when it
// adds its own states.
class X11TaskbarPresence : public TaskbarPresence {
  public:
    void keepOff(QWidget& window) override;
};

} // namespace vekta
