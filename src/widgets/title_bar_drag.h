#pragma once

#include <optional>

// Dragging a borderless dialog by its title bar. Both dialogs use this one
// piece: each of their three handles (the two end caps and the title text)
// reports its mouse-down and mouse-move here.
//
// The pointer positions given are relative to the handle that received the
// event, and they must be in the unit of the window's position, so that the
// displacement can be added to it directly. Because the handle moves with the
// window, the pointer is back on the grabbed point of the handle after each
// move, and that point stays under the pointer whichever handle was grabbed.
namespace vekta {

// Mouse buttons as bits: a press names one, a move names all that are held.
enum MouseButton : unsigned {
    kLeftButton = 1,
    kRightButton = 2,
    kMiddleButton = 4,
    kOtherButton = 8,
};

struct DragPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const DragPoint&, const DragPoint&) = default;
};

class TitleBarDrag {
  public:
    // A press on a handle. Only the left button alone starts a drag; any other
    // press leaves the grabbed point as it was.
    void mouseDown(unsigned button, DragPoint pointer);

    // A move over (or captured by) the handle. With exactly the left button
    // held, the window's new position: its position plus the pointer's travel
    // from the grabbed point. With no button, another button or the left button
    // together with another one, nothing.
    std::optional<DragPoint> mouseMove(unsigned buttons, DragPoint pointer, DragPoint window) const;

  private:
    // The pointer position at the last left-button press, shared by the handles.
    double dragStartX_ = 0;
    double dragStartY_ = 0;
};

} // namespace vekta
