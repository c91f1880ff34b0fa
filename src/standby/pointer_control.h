#pragma once

#include "geometry/twips.h"
#include "standby/pointer.h"

#include <cstdint>
#include <optional>
#include <variant>

namespace vekta {

class ScreenMetrics;

// A control as the cursor class sees it: its window handle and the width and
// height it reports, taken as they come without conversion. A missing part
// makes snapTo fail.
struct CursorControl {
    ControlHandle handle = nullptr;
    std::optional<double> width;
    std::optional<double> height;
};

// The whole primary screen as a confineTo target.
struct CursorScreen {};

// What confineTo confines the pointer to: a top-level window given by its
// rectangle in twips, the screen, or any other control.
using CursorClipTarget = std::variant<TwipsRect, CursorScreen, CursorControl>;

// The system mouse pointer: position, centring on a control, confinement and
// visibility. An instance keeps no state but the last value given to
// setVisible; constructing or dropping one makes no system call, so the hover
// timer may create a fresh one on every tick.
class PointerControl {
  public:
    PointerControl(Pointer& pointer, const ScreenMetrics& screens)
        : pointer_(&pointer), screens_(&screens) {}

    // The pointer's position in screen pixels; 0 when the system cannot tell.
    std::int32_t x() const;
    std::int32_t y() const;
    // Both coordinates from one reading of the pointer.
    PixelPoint position() const;
    // Move the pointer along one axis; the other coordinate stays.
    void setX(std::int32_t x);
    void setY(std::int32_t y);

    // Moves the pointer to the centre of the control. False, with the pointer
    // left where it is, when the control lacks a handle, a width or a height.
    [[nodiscard]] bool snapTo(const CursorControl& control);

    // Confines the pointer to the target's rectangle on screen. A part of the
    // rectangle that cannot be worked out stays 0; the confinement is always
    // applied. Nothing here lifts it again.
    void confineTo(const CursorClipTarget& target);

    // The last value given to setVisible; true for a new instance.
    bool isVisible() const { return visible_; }
    // Raises or lowers the system's display count by exactly one.
    void setVisible(bool visible);

  private:
    Pointer* pointer_;
    const ScreenMetrics* screens_;
    bool visible_ = true;
};

} // namespace vekta
