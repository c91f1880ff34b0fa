#pragma once

#include <QPoint>

#include <optional>

class QWidget;

namespace vekta {

// Where a top-level window really stands, as the window system has it, and
// the window manager's own move of it. Qt's own idea can be stale: a window
// manager that reparents a new window may report it at its frame's first
// place, 0,0, and never correct that when the frame moves to the place the
// program asked for; tiling window managers and Wayland compositors (sway
// through XWayland) place windows themselves and ignore the program's own
// moves without a word.
class WindowPosition {
  public:
    virtual ~WindowPosition() = default;
    // The window's top-left corner in Qt's screen coordinates; empty when
    // the window system cannot tell (the window is not shown, or another
    // platform).
    virtual std::optional<QPoint> actualPosition(const QWidget& window) const = 0;
    // Hands the drag that the held left button started over to the window
    // manager (_NET_WM_MOVERESIZE); false when it offers none.
    virtual bool startSystemMove(QWidget& window) = 0;
};

} // namespace vekta
