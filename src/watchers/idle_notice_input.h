#pragma once

#include <cstdint>

namespace vekta {

// Turns a compositor's idle notices (the Wayland idle protocols, GNOME's
// idle and user-active watches: "idle" once the seat has had no input for a
// set time, "resumed" at the next input) into moments of input, without
// asking anything in between. Resumed input is input at that moment; the
// idle notice tells that the last input lay the set time before it. While
// the seat is not idle, input is going on although nothing is reported.
class IdleNoticeInput {
  public:
    explicit IdleNoticeInput(std::int64_t idleAfterMs) : idleAfterMs_(idleAfterMs) {}

    // The seat has been idle for the set time, at `nowMs`: its last input.
    std::int64_t idled(std::int64_t nowMs) {
        idle_ = true;
        return nowMs - idleAfterMs_;
    }
    // Input again, at `nowMs`: reported.
    std::int64_t resumed(std::int64_t nowMs) {
        idle_ = false;
        return nowMs;
    }
    // Whether input went on within the set time.
    bool inputGoingOn() const { return !idle_; }

  private:
    std::int64_t idleAfterMs_;
    // Until the compositor says otherwise the seat counts as in use: better
    // no standby than one over the user's work.
    bool idle_ = false;
};

} // namespace vekta
