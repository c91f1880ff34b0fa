/*
 * Wraps the system pointer: reading and moving it, centring it on a control and confining it to a
 * window, the screen or a control. Twips and control sizes become whole pixels by rounding half to
 * even and dividing with truncation. A part that cannot be converted keeps a value of 0 instead of
 * failing the call.
 */
#include "standby/pointer_control.h"

#include "geometry/screen_metrics.h"
#include "settings/number_conversion.h"

#include <cmath>
#include <limits>

namespace vekta {
namespace {

// A value as a whole number of pixels, halves to the even neighbour;
// nothing when it leaves the 32-bit range.
std::optional<std::int32_t> toWhole(double value) {
    const double v = roundHalfEven(value);
    if (!std::isfinite(v) || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// Integer division of the geometry code: both operands made whole, then
// divided with truncation toward zero. Nothing for a divisor that is 0.
std::optional<std::int32_t> integerDivide(double dividend, double divisor) {
    const auto a = toWhole(dividend);
    const auto b = toWhole(divisor);
    if (!a || !b || *b == 0)
        return std::nullopt;
    // Example: 7 / 2 gives 3 and -7 / 2 gives -3.
    return static_cast<std::int32_t>(std::int64_t{*a} / *b);
}

void assignIf(std::int32_t& field, std::optional<std::int32_t> value) {
    if (value)
        field = *value;
}

} // namespace

std::int32_t PointerControl::x() const {
    // A failed reading gives 0.
    return pointer_->position().value_or(PixelPoint{}).x;
}

std::int32_t PointerControl::y() const {
    return pointer_->position().value_or(PixelPoint{}).y;
}

PixelPoint PointerControl::position() const {
    return pointer_->position().value_or(PixelPoint{});
}

void PointerControl::setX(std::int32_t x) {
    // Reads y afresh, so the pointer keeps its current vertical place.
    pointer_->setPosition({x, this->y()});
}

void PointerControl::setY(std::int32_t y) {
    pointer_->setPosition({this->x(), y});
}

bool PointerControl::snapTo(const CursorControl& control) {
    if (!control.handle || !control.width || !control.height)
        return false;
    // A control 101 pixels wide gets a half width of 50, so the pointer lands at origin.x + 50.
    const auto halfWidth = integerDivide(*control.width, 2);
    const auto halfHeight = integerDivide(*control.height, 2);
    if (!halfWidth || !halfHeight)
        return false;
    const PixelPoint origin =
        pointer_->clientToScreen(control.handle, {0, 0}).value_or(PixelPoint{});
    pointer_->setPosition({origin.x + *halfWidth, origin.y + *halfHeight});
    return true;
}

void PointerControl::confineTo(const CursorClipTarget& target) {
    PixelBounds r;
    const TwipsPerPixel f = screens_->twipsPerPixel();
    if (const auto* form = std::get_if<TwipsRect>(&target)) {
        // Twips divided by twips per pixel: left 1500 at 15 twips per pixel gives pixel 100. Right
        // and bottom add the size in twips before dividing.
        assignIf(r.left, integerDivide(form->left, f.x));
        assignIf(r.top, integerDivide(form->top, f.y));
        assignIf(r.right, integerDivide(form->left + form->width, f.x));
        assignIf(r.bottom, integerDivide(form->top + form->height, f.y));
    } else if (std::holds_alternative<CursorScreen>(target)) {
        const PixelRect screen = screens_->primaryScreen();
        // The pixel size goes to twips and back: 1920 × 15 = 28800, divided by 15 gives 1920. Left
        // and top stay 0.
        assignIf(r.right, integerDivide(screen.width * f.x, f.x));
        assignIf(r.bottom, integerDivide(screen.height * f.y, f.y));
    } else {
        const auto& control = std::get<CursorControl>(target);
        // Both corners come through the control's client coordinates; if a conversion fails, the
        // edges it would give stay 0.
        if (const auto origin = pointer_->clientToScreen(control.handle, {0, 0})) {
            r.left = origin->x;
            r.top = origin->y;
        }
        const auto width = control.width ? toWhole(*control.width) : std::nullopt;
        const auto height = control.height ? toWhole(*control.height) : std::nullopt;
        if (width && height) {
            if (const auto corner = pointer_->clientToScreen(control.handle, {*width, *height})) {
                r.right = corner->x;
                r.bottom = corner->y;
            }
        }
    }
    // Applied in every case, even when all four edges are 0.
    pointer_->clipTo(r);
}

void PointerControl::setVisible(bool visible) {
    // The count moves by one per call, so after two hides the pointer needs two shows before it
    // appears again.
    visible_ = visible;
    pointer_->showCursor(visible);
}

} // namespace vekta
