#pragma once

#include "clock/window_position.h"

namespace vekta {

// Asks the X server where the window's top-left corner lies on the root
// window (XTranslateCoordinates), one round trip per call; the window
// manager's move through Qt's system move.
class X11WindowPosition : public WindowPosition {
  public:
    std::optional<QPoint> actualPosition(const QWidget& window) const override;
    bool startSystemMove(QWidget& window) override;
};

} // namespace vekta
