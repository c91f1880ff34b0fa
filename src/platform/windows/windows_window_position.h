#pragma once

#include "clock/window_position.h"

namespace vekta {

// Where Windows has the window (GetWindowRect, in the monitor's pixels,
// turned into Qt's), and the system's own move of it through Qt, which
// sends the window the same message as a drag on a title bar.
class WindowsWindowPosition : public WindowPosition {
  public:
    std::optional<QPoint> actualPosition(const QWidget& window) const override;
    bool startSystemMove(QWidget& window) override;
};

} // namespace vekta
