/*
 * Updates the round button's look from the pointer's position against the window rectangle.
 */
#include "clock/button_hover.h"

namespace vekta {

void ButtonHover::moveOverButton(int x, int y, const WindowRectPx& window) {
    if (!window.contains(x, y)) {
        look_ = ButtonLook::Normal;
        return;
    }
    // A pressed button stays pressed while the pointer moves within the window.
    if (look_ == ButtonLook::Normal)
        look_ = ButtonLook::Hover;
}

void ButtonHover::tick(int x, int y, const WindowRectPx& window) {
    if (!window.contains(x, y))
        look_ = ButtonLook::Normal;
}

} // namespace vekta
