#pragma once

#include "clock/window_drag.h"

// Which picture the round mode button shows: at rest, under the pointer, or
// pressed. The 50 ms timer puts it back to rest once the pointer has left
// the window.
namespace vekta {

enum class ButtonLook { Normal = 0, Hover = 1, Pressed = 2 };

class ButtonHover {
  public:
    ButtonLook look() const { return look_; }

    void buttonPressed() { look_ = ButtonLook::Pressed; }
    void buttonReleased() { look_ = ButtonLook::Hover; }
    // A move over the button itself: hover inside the window unless it
    // already shows hover or pressed; at rest outside it.
    void moveOverButton(int cursorX, int cursorY, const WindowRectPx& window);
    // A move over any other part of the window, or a release there.
    void elsewhere() { look_ = ButtonLook::Normal; }
    // The timer's test: at rest once the pointer is outside the window.
    void tick(int cursorX, int cursorY, const WindowRectPx& window);

  private:
    ButtonLook look_ = ButtonLook::Normal;
};

} // namespace vekta
