/*
 * Converts idle-time samples into input moments, dropping repeats that fall within the jitter.
 */
#include "watchers/idle_time_input.h"

namespace vekta {

std::optional<std::int64_t> IdleTimeInput::sample(std::int64_t nowMs, std::int64_t idleMs) {
    if (idleMs < 0)
        return std::nullopt;
    const std::int64_t inputMs = nowMs - idleMs;
    // For example, last input at 1000 and a new one at 1080: the same input, so it is skipped.
    if (lastInputMs_ && inputMs <= *lastInputMs_ + kJitterMs)
        return std::nullopt;
    lastInputMs_ = inputMs;
    return inputMs;
}

} // namespace vekta
