#pragma once

#include <string>

struct _XDisplay;

namespace vekta {

// Chooses the X11 platform under a Wayland session (the clock places its own
// windows, which only X11 allows) and tells whether an X display can be
// reached.
//
// The connection of the check stays open until close(), to be called once
// Qt has its own: an X server that resets when its last client leaves
// (xinit, a kiosk session, xvfb-run) would otherwise reset between the two,
// just as Qt connects, and the program would end at once.
class DisplayCheck {
  public:
    DisplayCheck() = default;
    ~DisplayCheck() { close(); }
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // True when the program can go on; on failure `why` says what is
    // missing, in one line.
    bool prepare(std::string& why);
    void close();

  private:
    _XDisplay* connection_ = nullptr;
};

} // namespace vekta
