#pragma once

#include <cstdint>

namespace vekta {

// Finds out during a drag whether the window manager carries out the
// program's own moves of its window. Tiling window managers and Wayland
// compositors ignore them without a word: after several requests over some
// time the window still stands where the drag began. Once found, that holds
// for the rest of the run.
class OwnMoveCheck {
  public:
    static constexpr int kRequests = 5;
    static constexpr std::int64_t kWaitMs = 300;

    // The left button went down with the window really at (x, y).
    void dragStarted(int x, int y, std::int64_t nowMs);
    // The program asked for (requestedX, requestedY); the window really is
    // at (actualX, actualY). True once the moves are found ignored.
    bool moveRequested(int requestedX, int requestedY, int actualX, int actualY,
                       std::int64_t nowMs);
    bool ignored() const { return ignored_; }

  private:
    bool ignored_ = false;
    bool dragging_ = false;
    int startX_ = 0;
    int startY_ = 0;
    std::int64_t startMs_ = 0;
    int requests_ = 0;
};

} // namespace vekta
