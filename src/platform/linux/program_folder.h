#pragma once

#include <string>

namespace vekta {

// The folder of the running executable, links resolved, without a trailing
// separator. The sound cues lie there.
std::string programFolder();

} // namespace vekta
