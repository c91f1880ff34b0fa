#pragma once

#include <cstdint>
#include <optional>

namespace vekta {

// Turns a compositor's idle notices (the Wayland idle protocols: "idle"
// once the seat has had no input for a set time, "resumed" at the next
// input) into moments of input. While the seat is not idle there was input
// within the set time; a tick then counts as input now, so that continuous
// input keeps being reported although the compositor sends nothing.
class IdleNoticeInput {
  public:
    // The seat has been idle for the set time.
    void idled() { idle_ = true; }
    // Input again, at `nowMs`: reported.
    std::int64_t resumed(std::int64_t nowMs) {
        idle_ = false;
        return nowMs;
    }
    // A regular tick at `nowMs`: input now unless the seat is idle.
    std::optional<std::int64_t> tick(std::int64_t nowMs) const {
        return idle_ ? std::nullopt : std::optional<std::int64_t>(nowMs);
    }

  private:
    // Until the compositor says otherwise the seat counts as in use: better
    // no standby than one over the user's work.
    bool idle_ = false;
};

} // namespace vekta
