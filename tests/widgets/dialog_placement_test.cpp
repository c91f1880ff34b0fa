/*
 * Checks centredOver: the dialog's top-left point is first centred on the owner rectangle, then
 * pulled back inside the given work area.
 */
#include "widgets/dialog_placement.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

TEST(DialogPlacement, CentredOverTheOwnerAndKeptOnTheWorkArea) {
    const PixelRect screen{0, 0, 1280, 1000};
    struct Case {
        const char* rule;
        PixelRect owner;
        int width, height;
        PixelPoint at;
    };
    // In "centred", x = 500 + (162 - 312) / 2 = 425 and y = 400 + (36 - 214) / 2 = 311. At the
    // bottom right, the centred 1125, 853 is clamped to 1280 - 312 = 968 and 1000 - 290 = 710.
    const Case cases[] = {
        {"centred", {500, 400, 162, 36}, 312, 214, {425, 311}},
        {"owner at the top edge", {500, 0, 162, 36}, 312, 214, {425, 0}},
        {"owner at the bottom right", {1200, 980, 162, 36}, 312, 290, {968, 710}},
        {"owner partly off the left", {-100, 400, 162, 36}, 312, 214, {0, 311}},
        {"dialog larger than the work area", {500, 400, 162, 36}, 1400, 1100, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredOver(c.owner, c.width, c.height, screen), c.at) << c.rule;
}

TEST(DialogPlacement, WorkAreaOfASecondScreen) {
    const PixelRect right{1280, 24, 1024, 744};
    // Centring gives 1225, -59, which lies outside this screen, so the point clamps to its left
    // and top edges.
    EXPECT_EQ(centredOver({1300, 30, 162, 36}, 312, 214, right), (PixelPoint{1280, 24}));
}

} // namespace
} // namespace vekta
