/*
 * Keeps the grab point of a drag and turns pointer moves and window rectangles into new places.
 */
#include "clock/window_drag.h"

#include "geometry/twips.h"
#include "settings/number_conversion.h"

namespace vekta {

void WindowDrag::press(int button, double x, double y) {
    if (button != kLeftButton)
        return;
    dragStartX_ = roundToInt32(x);
    dragStartY_ = roundToInt32(y);
}

bool WindowDrag::move(int buttonState, double x, double y, double left, double top,
                      DragMove& out) const {
    if (buttonState != kLeftButton)
        return false;
    // Example: grabbed at (100, 50) twips, pointer now at (130, 50) in the control, window at left
    // 2000: the new left is 2030.
    out.left = float((x - dragStartX_) + left);
    out.top = float((y - dragStartY_) + top);
    return true;
}

WindowRectPx updateWindowRect(double left, double top, double width, double height,
                              const TwipsPerPixel& f) {
    const std::int32_t l = roundToInt32(left);
    const std::int32_t t = roundToInt32(top);
    const std::int32_t w = roundToInt32(width);
    const std::int32_t h = roundToInt32(height);
    // Right and bottom come from the rounded left plus the width, then are divided by the factor.
    return {roundToInt32(l / f.x), roundToInt32(t / f.y), roundToInt32((double(l) + w) / f.x),
            roundToInt32((double(t) + h) / f.y)};
}

} // namespace vekta
