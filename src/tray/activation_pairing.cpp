/*
 * A request no earlier than the unpaired one and within the interval completes the pair; any other
 * becomes the new unpaired one.
 */
#include "tray/activation_pairing.h"

namespace vekta {

bool ActivationPairing::activate(std::int64_t nowMs) {
    if (first_ && nowMs >= *first_ && nowMs - *first_ <= intervalMs_) {
        first_.reset();
        return true;
    }
    first_ = nowMs;
    return false;
}

} // namespace vekta
