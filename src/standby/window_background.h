#pragma once

class QWindow;

namespace vekta {

// Black filled in by the window system itself wherever the program draws
// nothing: a black window as large as the screen then needs no picture of
// that size in the program, nor its copy on the way to the display.
class WindowBackground {
  public:
    virtual ~WindowBackground() = default;
    // For the created native window of `window`, now and at every later
    // exposure. False where the window system cannot; the program then draws
    // the black itself.
    virtual bool fillBlack(QWindow& window) = 0;
};

} // namespace vekta
