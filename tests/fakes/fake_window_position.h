#pragma once

#include "clock/window_position.h"

namespace vekta::test {

// Reports `position` for every window; empty by default, as when the window
// system cannot tell. Counts the drags handed to the window manager.
class FakeWindowPosition : public WindowPosition {
  public:
    std::optional<QPoint> position;
    int systemMoves = 0;
    std::optional<QPoint> actualPosition(const QWidget&) const override { return position; }
    bool startSystemMove(QWidget&) override {
        ++systemMoves;
        return true;
    }
};

} // namespace vekta::test
