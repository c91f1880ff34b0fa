#pragma once

#include <cstdint>

// Dragging the borderless clock window by its background, panel or digits.
namespace vekta {

// Mouse buttons as the handlers see them: 1 left, 2 right, 4 middle; a
// button state is the sum of the held buttons.
enum MouseButtonBits : int { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

struct DragMove {
    double left;
    double top;
};

// The pointer's offset inside the pressed control at the last left press
// (twips, rounded halves to even); a move with the left button alone puts the
// window so that this point stays under the pointer.
class WindowDrag {
  public:
    void press(int button, double x, double y);
    // The window's new place for a move event, or false when nothing moves.
    bool move(int buttonState, double x, double y, double left, double top, DragMove& out) const;
    // The offset kept at the last left press, in whole twips.
    std::int32_t grabX() const { return dragStartX_; }
    std::int32_t grabY() const { return dragStartY_; }

  private:
    std::int32_t dragStartX_ = 0;
    std::int32_t dragStartY_ = 0;
};

// The window rectangle in screen pixels, one past the last column and row.
struct WindowRectPx {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool contains(std::int32_t x, std::int32_t y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

struct TwipsPerPixel;

// The window's place and size in twips turned into screen pixels: each
// rounded to whole twips, then divided by the factor and rounded again.
WindowRectPx updateWindowRect(double left, double top, double width, double height,
                              const TwipsPerPixel& factors);

} // namespace vekta
