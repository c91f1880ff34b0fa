#pragma once

#include "platform/window_position.h"

namespace vekta::test {

// Reports `position` for every window; empty by default, as when the window
// system cannot tell.
class FakeWindowPosition : public WindowPosition {
  public:
    std::optional<QPoint> position;
    std::optional<QPoint> actualPosition(const QWidget&) const override { return position; }
};

} // namespace vekta::test
