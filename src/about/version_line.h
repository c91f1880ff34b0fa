#pragma once

#include <string>

namespace vekta {

// The about box's version line: "Version 1.13 (1.013.0118)". Each number is
// plain decimal text; ".0" stands in front of minor and revision whatever their
// length, so 2.5.7 reads "Version 2.5 (2.05.07)".
std::string versionLine(int major, int minor, int revision);

} // namespace vekta
