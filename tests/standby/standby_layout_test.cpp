/*
 * Checks layOutStandby, which places the emblem and the two text lines on a screen given in twips.
 * The emblem is centred across the width with a seventh of the spare height above it; the upper
 * line starts 400 below the emblem, and the stardate line follows directly under it.
 */
#include "standby/standby_layout.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

TEST(StandbyLayout, CentresTheEmblemAndPutsTheLinesBelowItOnA15360By11520TwipScreen) {
    // With the default sizes, (15360 - 4912.5 * 2) gives an emblem 5535 wide, 4260 is its height,
    // and each line is 720 tall.
    const StandbyLayout l = layOutStandby(15360, 11520);
    EXPECT_FLOAT_EQ(l.pictureWidth, 15360);
    EXPECT_FLOAT_EQ(l.pictureHeight, 11520);
    EXPECT_FLOAT_EQ(l.emblemLeft, 4912.5f);
    EXPECT_NEAR(l.emblemTop, 1037.14, 0.005);       // (11520 - 4260) / 7
    EXPECT_NEAR(l.upperLineTop, 5697.14, 0.005);    // + 4260 + 400
    EXPECT_NEAR(l.stardateLineTop, 6417.14, 0.005); // + 720 more, directly under upperLine
    EXPECT_FLOAT_EQ(l.upperLineWidth, 15360);
    EXPECT_FLOAT_EQ(l.stardateLineWidth, 15360);
}

TEST(StandbyLayout, FollowsTheEmblemAndLineSizesItIsGiven) {
    // A 1280 x 1024 screen at 15 twips per pixel, a square emblem, a taller line.
    const StandbyLayout l = layOutStandby(19200, 15360, 3000, 3000, 1000);
    EXPECT_FLOAT_EQ(l.emblemLeft, 8100);
    EXPECT_NEAR(l.emblemTop, 12360.0 / 7, 0.001);
    EXPECT_NEAR(l.upperLineTop, 12360.0 / 7 + 3400, 0.001);
    EXPECT_NEAR(l.stardateLineTop, 12360.0 / 7 + 4400, 0.001);
}

} // namespace
} // namespace vekta
