#pragma once

#include <memory>

class QObject;
class QSocketNotifier;
struct _XDisplay;

namespace vekta {

// Tells whether the pointer may have moved since the last look, from the X
// input extension's raw motion events on a connection of its own and from the
// mouse events of the program's own windows (a pointer warped by another
// program sends no raw motion). Asking the X server where the pointer is
// costs a round trip; with this watch the program asks only after the pointer
// moved, so a still pointer costs nothing.
class X11MotionWatch {
public:
    X11MotionWatch();
    ~X11MotionWatch();
    X11MotionWatch(const X11MotionWatch&) = delete;
    X11MotionWatch& operator=(const X11MotionWatch&) = delete;

    // False when the extension or the connection is missing: then every look
    // must ask the server.
    bool active() const { return display_ != nullptr; }
    void markMoved() { moved_ = true; }
    // True when motion was seen since the last call; clears the mark.
    bool takeMoved();

private:
    void drain();

    ::_XDisplay* display_ = nullptr;
    int opcode_ = 0;
    bool moved_ = true;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QObject> mouseEvents_;
};

} // namespace vekta
