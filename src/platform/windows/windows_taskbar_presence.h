#pragma once

#include "clock/taskbar_presence.h"

namespace vekta {

// On Windows a tool window (Qt::Tool, WS_EX_TOOLWINDOW) has no task-bar
// button already: nothing more is needed.
class WindowsTaskbarPresence : public TaskbarPresence {
  public:
    void keepOff(QWidget&) override {}
};

} // namespace vekta
