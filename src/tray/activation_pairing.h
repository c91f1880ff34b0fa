#pragma once

#include <cstdint>
#include <optional>

namespace vekta {

// Tells a double click from the single "activate" requests that many
// notification areas (KDE's, waybar's) send for every left click: two
// requests within the interval make one double click; a third starts over.
class ActivationPairing {
  public:
    explicit ActivationPairing(std::int64_t intervalMs) : intervalMs_(intervalMs) {}

    // One request at `nowMs` (a monotonic clock). True when it completes a pair.
    bool activate(std::int64_t nowMs);

  private:
    std::int64_t intervalMs_;
    std::optional<std::int64_t> first_; // the unpaired request before this one
};

} // namespace vekta
