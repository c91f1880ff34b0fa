/*
 * Checks WindowDrag, which keeps where the left button grabbed the window and turns later pointer
 * positions into a new window place. Also checks updateWindowRect, which rounds a twips rectangle
 * to pixel edges.
 */
#include "clock/window_drag.h"

#include "geometry/twips.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

TEST(WindowDrag, PressKeepsTheLeftButtonsOffsetRoundedHalvesToEven) {
    const struct {
        int button;
        double x, y;
        int startX, startY;
    } cases[] = {
        {kLeftButton, 300.5, 301.5, 300, 302},
        {kLeftButton, 15, 30, 15, 30},
        {kRightButton, 999, 999, 15, 30}, // other buttons leave the offset
        {kMiddleButton, 999, 999, 15, 30},
    };
    // One drag object serves all cases, so the right and middle presses must leave the 15,30 grab
    // from the left press before them.
    WindowDrag drag;
    for (const auto& c : cases) {
        drag.press(c.button, c.x, c.y);
        EXPECT_EQ(drag.grabX(), c.startX);
        EXPECT_EQ(drag.grabY(), c.startY);
    }
}

TEST(WindowDrag, OnlyTheLeftButtonAloneMovesTheWindowByThePointersTravel) {
    WindowDrag drag;
    drag.press(kLeftButton, 150, 90);
    const struct {
        int state;
        bool moves;
    } cases[] = {{1, true}, {2, false}, {3, false}, {4, false}, {0, false}, {5, false}};
    for (const auto& c : cases) {
        DragMove to{};
        EXPECT_EQ(drag.move(c.state, 180, 75, 1500, 750, to), c.moves) << c.state;
        if (c.moves) {
            EXPECT_EQ(to.left, 1530);
            EXPECT_EQ(to.top, 735);
        }
    }
}

TEST(updateWindowRect, RoundsEachEdgeToPixels) {
    const TwipsPerPixel f{15, 15};
    // At 15 twips per pixel: 1500/15 is 100 and 750/15 is 50; the right edge (1500+2425)/15 is
    // 261.67, rounded to 262; the bottom (750+545)/15 is 86.33, rounded to 86.
    const WindowRectPx r = updateWindowRect(1500, 750, 2425, 545, f);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 262);
    EXPECT_EQ(r.bottom, 86);
    // Off the screen: no clamping.
    const WindowRectPx off = updateWindowRect(-3000, 20000, 2425, 545, f);
    EXPECT_EQ(off.left, -200);
    EXPECT_EQ(off.bottom, 1370);
}

} // namespace
} // namespace vekta
