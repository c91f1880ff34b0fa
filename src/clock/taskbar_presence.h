#pragma once

class QWidget;

namespace vekta {

// Keeps a top-level window out of the task bar and the pager. Task bars of
// some desktops (KDE Plasma on Wayland) go by these states alone and show a
// button for a tool window otherwise.
class TaskbarPresence {
  public:
    virtual ~TaskbarPresence() = default;
    // Call before the window is shown: window managers read the states when
    // they take the window on.
    virtual void keepOff(QWidget& window) = 0;
};

} // namespace vekta
