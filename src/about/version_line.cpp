/*
 * Builds the about box's version line, putting a fixed ".0" before minor and revision.
 */
#include "about/version_line.h"

namespace vekta {

std::string versionLine(int major, int minor, int revision) {
    const std::string ma = std::to_string(major);
    const std::string mi = std::to_string(minor);
    // For 3, 0, 5: "Version 3.0 (3.00.05)".
    return "Version " + ma + "." + mi + " (" + ma + ".0" + mi + ".0" + std::to_string(revision) +
           ")";
}

} // namespace vekta
