#pragma once

#include <cstdint>
#include <optional>

namespace vekta {

// A point on screen in pixels, origin at the primary screen's top-left corner.
struct PixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// A confinement rectangle in screen pixels; right and bottom lie just outside.
struct PixelBounds {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const PixelBounds&, const PixelBounds&) = default;
};

// A control of a window as the window layer hands it over; the binding
// knows its real type. Null stands for an object that has no window.
using ControlHandle = const void*;

// The system mouse pointer.
class Pointer {
  public:
    virtual ~Pointer() = default;

    // Where the pointer is, or nothing when the system cannot tell.
    virtual std::optional<PixelPoint> position() const = 0;
    // For a regular look that can take a position a moment old: the answer
    // to the look asked for at the previous call (nothing at the first call,
    // or when it has not come), and a new look asked for the next call. The
    // caller never waits for the system to answer. A system that answers at
    // once answers with the position now.
    virtual std::optional<PixelPoint> positionAskedBefore() { return position(); }
    virtual void setPosition(PixelPoint p) = 0;

    // A point in the control's own coordinates, in screen pixels; nothing
    // for a null handle.
    virtual std::optional<PixelPoint> clientToScreen(ControlHandle control,
                                                     PixelPoint client) const = 0;

    // Keeps the pointer inside the rectangle until the next call or the end
    // of the program, moving it inside first when it is outside.
    virtual void clipTo(const PixelBounds& bounds) = 0;

    // Raises (true) or lowers (false) the pointer's display count by one and
    // returns the new count. The pointer is hidden while the count is below 0.
    virtual int showCursor(bool show) = 0;
};

} // namespace vekta
