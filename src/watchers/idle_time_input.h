#pragma once

#include <cstdint>
#include <optional>

namespace vekta {

// Turns samples of a desktop session's idle time (how long since its last
// input, as a compositor reports it) into the moments of input they reveal.
// Such a source counts any input, keys too, and knows no pointer position.
class IdleTimeInput {
  public:
    // Two samples of one and the same input differ by the time a sample
    // takes to arrive; closer than this they count as the same input.
    static constexpr std::int64_t kJitterMs = 100;

    // A sample taken at `nowMs` (monotonic): the session has been idle for
    // `idleMs`. The time of the input it reveals, when that input was not
    // reported before.
    std::optional<std::int64_t> sample(std::int64_t nowMs, std::int64_t idleMs);

  private:
    std::optional<std::int64_t> lastInputMs_;
};

} // namespace vekta
