#pragma once

#include <string>

namespace vekta {

// Chooses the X11 platform under a Wayland session (the clock places its own
// windows, which only X11 allows) and tells whether an X display can be
// reached. On failure `why` says what is missing, in one line.
bool prepareDisplay(std::string& why);

} // namespace vekta
