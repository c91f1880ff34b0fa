/*
 * Computes a window's position while its title bar is dragged: mouseDown records where the pointer
 * started, and mouseMove shifts the window by the pointer's distance from there.
 */
#include "options/title_bar_drag.h"

namespace vekta {

void TitleBarDrag::mouseDown(unsigned button, DragPoint pointer) {
    if (button != kLeftButton)
        return;
    DragStartX = pointer.x;
    DragStartY = pointer.y;
}

std::optional<DragPoint> TitleBarDrag::mouseMove(unsigned buttons, DragPoint pointer,
                                                 DragPoint window) const {
    // The button state must equal kLeftButton exactly, so holding another button as well gives no
    // position.
    if (buttons != kLeftButton)
        return std::nullopt;
    return DragPoint{window.x + (pointer.x - DragStartX), window.y + (pointer.y - DragStartY)};
}

} // namespace vekta
