#pragma once

#include "clock/taskbar_presence.h"
#include "clock/window_position.h"

#include <QWidget>
#include <vector>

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

// Records the windows kept off the task bar, and whether each was still
// hidden then.
class FakeTaskbarPresence : public TaskbarPresence {
  public:
    std::vector<bool> hiddenWhenKeptOff;
    void keepOff(QWidget& window) override { hiddenWhenKeptOff.push_back(!window.isVisible()); }
};

} // namespace vekta::test
