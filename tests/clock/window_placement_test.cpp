#include "clock/window_placement.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

// One 1280 x 1024 screen at 15 twips per pixel: 19200 x 15360 twips.
ScreenLayout oneScreen() {
    ScreenLayout s;
    s.primary = {0, 0, 19200, 15360};
    s.primaryWidth = 19200;
    s.primaryHeight = 15360;
    s.screens = {s.primary};
    return s;
}

constexpr TwipsPoint kStart{9000, 7000};
constexpr double kW = 2425, kH = 545;

struct PlacementCase {
    const char* rule;
    StoredPosition stored;
    TwipsPoint expected;
};

const PlacementCase kCases[] = {
    {"stored place on screen is taken", {1500, 750, 300, 300}, {1500, 750}},
    {"nothing stored gives the top-left corner", {0, 0, 0, 0}, {0, 0}},
    {"right of the screen gives the backup", {20000, 750, 300, 450}, {300, 450}},
    {"below the screen gives the backup", {1500, 16000, 300, 450}, {300, 450}},
    {"exactly on both edges keeps the start place", {19200, 15360, 300, 450}, kStart},
    {"hanging out over the right edge is accepted", {19000, 750, 300, 450}, {19000, 750}},
    {"X not a number leads into both checks", {std::nullopt, 750, 300, 450}, {300, 450}},
    {"X and backup not numbers keep the start X",
     {std::nullopt, 750, std::nullopt, 450},
     {kStart.x, 450}},
    // Mended: a place off every screen would leave the window out of reach.
    {"far left of every screen gives the on-screen backup", {-50000, 750, 300, 450}, {300, 450}},
    {"off-screen backup too gives the primary corner", {-50000, -50000, -60000, 450}, {0, 0}},
    {"huge value beyond single range gives backup", {std::nullopt, std::nullopt, 10, 20}, {10, 20}},
};

TEST(WindowPlacement, StartPositionFromStoredValues) {
    for (const PlacementCase& c : kCases)
        EXPECT_EQ(startPosition(c.stored, kStart, kW, kH, oneScreen()), c.expected) << c.rule;
}

// Mended: a place on a second monitor right of or below the primary was
// replaced by the backup at every start.
TEST(WindowPlacement, APlaceOnAnyMonitorIsKept) {
    ScreenLayout screens = oneScreen();
    screens.screens.push_back({19200, 0, 19200, 15360});  // right of the primary
    screens.screens.push_back({0, 15360, 19200, 15360});  // below it
    screens.screens.push_back({-19200, 0, 19200, 15360}); // left of it
    const struct {
        const char* rule;
        StoredPosition stored;
        TwipsPoint expected;
    } cases[] = {
        {"on the monitor to the right", {25000, 750, 300, 450}, {25000, 750}},
        {"on the monitor below", {1500, 20000, 300, 450}, {1500, 20000}},
        {"on the monitor to the left", {-3000, 750, 300, 450}, {-3000, 750}},
        {"between the monitors, on none", {25000, 20000, 300, 450}, {300, 450}},
        {"beyond every monitor", {50000, 750, 300, 450}, {300, 450}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(startPosition(c.stored, kStart, kW, kH, screens), c.expected) << c.rule;
}

TEST(WindowPlacement, AfterAScreenChangeTheWindowStaysReachable) {
    ScreenLayout two = oneScreen();
    two.screens.push_back({19200, 0, 19200, 15360});
    // On the second screen: kept while it is there.
    EXPECT_EQ(reachablePosition({25000, 750}, kW, kH, two), (TwipsPoint{25000, 750}));
    // The second screen removed: back to the primary's corner.
    EXPECT_EQ(reachablePosition({25000, 750}, kW, kH, oneScreen()), (TwipsPoint{0, 0}));
    // Hanging partly over the edge of the remaining screen still counts as reachable.
    EXPECT_EQ(reachablePosition({19000, 750}, kW, kH, oneScreen()), (TwipsPoint{19000, 750}));
}

} // namespace
} // namespace vekta
