#pragma once

#include "standby/pointer.h"

class QWidget;

namespace vekta {

// The system mouse pointer: GetCursorPos, SetCursorPos, ClipCursor and
// ShowCursor, in Qt's device-independent pixels on the program's side.
// The display count is the system's own for this thread: while it is below
// 0 Windows hides the pointer over the program's windows. A confinement
// lasts until the next one or the end of the object; Windows also drops it
// when another window takes the foreground, as it does for every program.
class WindowsPointer : public Pointer {
  public:
    WindowsPointer() = default;
    ~WindowsPointer() override;
    WindowsPointer(const WindowsPointer&) = delete;
    WindowsPointer& operator=(const WindowsPointer&) = delete;

    std::optional<PixelPoint> position() const override;
    void setPosition(PixelPoint p) override;
    std::optional<PixelPoint> clientToScreen(ControlHandle control,
                                             PixelPoint client) const override;
    void clipTo(const PixelBounds& bounds) override;
    int showCursor(bool show) override;

    // The handle under which the window layer passes a widget.
    static ControlHandle handleOf(const QWidget* widget) { return widget; }

  private:
    bool clipped_ = false;
};

} // namespace vekta
