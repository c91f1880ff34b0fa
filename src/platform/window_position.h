#pragma once

#include <QPoint>

#include <optional>

class QWidget;

namespace vekta {

// Where a top-level window really stands, as the window system has it.
// Qt's own idea can be stale: a window manager that reparents a new window
// may report it at its frame's first place, 0,0, and never correct that when
// the frame moves to the place the program asked for.
class WindowPosition {
  public:
    virtual ~WindowPosition() = default;
    // The window's top-left corner in Qt's screen coordinates; empty when
    // the window system cannot tell (the window is not shown, or another
    // platform).
    virtual std::optional<QPoint> actualPosition(const QWidget& window) const = 0;
};

} // namespace vekta
