#pragma once

namespace vekta {

// State shared by the whole program, owned by main and handed to the windows.
struct SharedState {
    // The standby screen is up in standby use (not as the alarm screen).
    bool standbyActive = false;
};

} // namespace vekta
