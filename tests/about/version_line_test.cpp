/*
 * Checks that versionLine shows major.minor plainly, then in brackets prefixes one zero to minor
 * and revision.
 */
#include "about/version_line.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

TEST(VersionLine, ZeroGoesInFrontOfMinorAndRevisionWhateverTheirLength) {
    // 13 becomes 013 and 118 becomes 0118, so this is no fixed width.
    EXPECT_EQ(versionLine(1, 13, 118), "Version 1.13 (1.013.0118)");
    EXPECT_EQ(versionLine(2, 5, 7), "Version 2.5 (2.05.07)");
    EXPECT_EQ(versionLine(10, 0, 0), "Version 10.0 (10.00.00)");
}

} // namespace
} // namespace vekta
