/*
 * Drives one ButtonHover through a scripted run of pointer moves, presses, releases and timer
 * ticks, checking the button's look after each step, and checks the order in which nextDisplayMode
 * steps the display modes.
 */
#include "clock/button_hover.h"
#include "reading/display_text.h"

#include <gtest/gtest.h>

#include <functional>

namespace vekta {
namespace {

// The rectangle 100,50 to 262,86 counts its edges as inside: a tick at 262,86 keeps hover, and one
// at 263 rests the button.
const WindowRectPx kWindow{100, 50, 262, 86};

struct HoverStep {
    const char* event;
    std::function<void(ButtonHover&)> act;
    ButtonLook after;
};

TEST(ButtonHover, FollowsPressReleaseMovesAndTheTimer) {
    // overButton and tick return actions bound to a point, so the step table reads as plain data.
    const auto overButton = [](int x, int y) {
        return [=](ButtonHover& h) { h.moveOverButton(x, y, kWindow); };
    };
    const auto tick = [](int x, int y) { return [=](ButtonHover& h) { h.tick(x, y, kWindow); }; };
    const HoverStep steps[] = {
        {"before the first tick the rectangle is empty",
         [](ButtonHover& h) { h.moveOverButton(110, 60, WindowRectPx{}); }, ButtonLook::Normal},
        {"pointer enters the button", overButton(110, 60), ButtonLook::Hover},
        {"stays hover while moving over it", overButton(112, 61), ButtonLook::Hover},
        {"press shows red", [](ButtonHover& h) { h.buttonPressed(); }, ButtonLook::Pressed},
        {"held and moved inside stays red", overButton(113, 62), ButtonLook::Pressed},
        {"dragged out of the window while held", overButton(400, 62), ButtonLook::Normal},
        {"release shows hover", [](ButtonHover& h) { h.buttonReleased(); }, ButtonLook::Hover},
        {"tick inside keeps hover", tick(262, 86), ButtonLook::Hover},
        {"tick outside rests it", tick(263, 60), ButtonLook::Normal},
        {"hover again", overButton(110, 60), ButtonLook::Hover},
        {"moving onto a digit rests it", [](ButtonHover& h) { h.elsewhere(); }, ButtonLook::Normal},
        {"tick above the window", tick(150, 49), ButtonLook::Normal},
    };
    // One ButtonHover runs through every step in order; each expected look depends on the state
    // the step before left.
    ButtonHover hover;
    for (const HoverStep& s : steps) {
        s.act(hover);
        EXPECT_EQ(hover.look(), s.after) << s.event;
    }
}

// Only modes 1 to 3 cycle, 1 to 2 to 3 and back to 1; 0 and 4 come back unchanged.
TEST(DisplayModeStep, TimeDateStardateTimeAndOthersStay) {
    EXPECT_EQ(nextDisplayMode(1), 2);
    EXPECT_EQ(nextDisplayMode(2), 3);
    EXPECT_EQ(nextDisplayMode(3), 1);
    EXPECT_EQ(nextDisplayMode(0), 0);
    EXPECT_EQ(nextDisplayMode(4), 4);
}

} // namespace
} // namespace vekta
