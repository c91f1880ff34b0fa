#pragma once

#include <string>

namespace vekta {

// The folder of the running executable (GetModuleFileNameW, links and
// junctions resolved), without a trailing separator, in UTF-8. The sound
// cues lie there.
std::string windowsProgramFolder();

} // namespace vekta
