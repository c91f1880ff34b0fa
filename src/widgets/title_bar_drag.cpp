/*
 * Turns a left-button press on a handle, and the moves that follow it, into new window positions.
 */
#include "widgets/title_bar_drag.h"

namespace vekta {

void TitleBarDrag::mouseDown(unsigned button, DragPoint pointer) {
    if (button != kLeftButton)
        return;
    dragStartX_ = pointer.x;
    dragStartY_ = pointer.y;
}

std::optional<DragPoint> TitleBarDrag::mouseMove(unsigned buttons, DragPoint pointer,
                                                 DragPoint window) const {
    if (buttons != kLeftButton)
        return std::nullopt;
    // A grab at (5,5), with the pointer now at (25,0) and the window at (300,200), gives
    // (320,195).
    return DragPoint{window.x + (pointer.x - dragStartX_), window.y + (pointer.y - dragStartY_)};
}

} // namespace vekta
