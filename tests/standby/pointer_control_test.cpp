/*
 * Checks PointerControl against a fake pointer, which records moves, clips, show calls and a
 * display count, and against fake screen metrics of 1280 x 1024 at 15 twips per pixel. The tests
 * cover construction making no system call, per-axis moves, centring on a control, confinement to
 * a form, screen or control, and showing and hiding.
 */
#include "standby/pointer_control.h"

#include "fakes/fake_pointer.h"
#include "fakes/fake_screen_metrics.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

class CursorTest : public ::testing::Test {
  protected:
    test::FakePointer pointer;
    test::FakeScreenMetrics screens;
    int control = 0; // stands for a control of some window
    // Only the identity of the handle matters: it is the address of control, used as the key into
    // the fake's client origins.
    ControlHandle handle = &control;
};

TEST_F(CursorTest, ConstructingOrDroppingAnInstanceMakesNoSystemCall) {
    pointer.displayCount = -3; // hidden elsewhere
    for (int i = 0; i < 10; ++i) {
        PointerControl c(pointer, screens);
        EXPECT_TRUE(c.isVisible()); // the flag, not the system's state
    }
    EXPECT_EQ(pointer.systemCalls(), 0);
    // The flag reported by isVisible starts true without touching the system, so a count lowered
    // elsewhere survives ten instances.
    EXPECT_EQ(pointer.displayCount, -3);
}

TEST_F(CursorTest, EachSetterMovesOneAxisAndKeepsTheOther) {
    PointerControl c(pointer, screens);
    pointer.at = {640, 512};
    c.setX(10);
    EXPECT_EQ(pointer.at, (PixelPoint{10, 512}));
    c.setY(20);
    EXPECT_EQ(pointer.at, (PixelPoint{10, 20}));
    EXPECT_EQ(c.x(), 10);
    EXPECT_EQ(c.y(), 20);
}

TEST_F(CursorTest, AFailingPositionReadGivesZero) {
    PointerControl c(pointer, screens);
    pointer.at = {640, 512};
    pointer.positionFails = true;
    EXPECT_EQ(c.x(), 0);
    EXPECT_EQ(c.y(), 0);
    c.setX(10);
    // A failed read gives 0 for the kept axis, so setX moves to (10, 0) rather than to (10, 512).
    EXPECT_EQ(pointer.moves.back(), (PixelPoint{10, 0}));
}

TEST_F(CursorTest, SnapToCentresOnTheControlWithIntegerDivision) {
    PointerControl c(pointer, screens);
    pointer.clientOrigins[handle] = {200, 100};
    const struct {
        double width, height;
        PixelPoint to;
    } cases[] = {{41, 20, {220, 110}},
                 {40, 21, {220, 110}},
                 {41.5, 20.5, {221, 110}}, // 42 \ 2, 20 \ 2
                 {0, 0, {200, 100}}};
    for (const auto& k : cases) {
        ASSERT_TRUE(c.snapTo({handle, k.width, k.height}));
        EXPECT_EQ(pointer.at, k.to) << k.width << "x" << k.height;
    }
}

TEST_F(CursorTest, SnapToAnObjectWithoutHandleOrSizeFailsAndLeavesThePointer) {
    PointerControl c(pointer, screens);
    pointer.clientOrigins[handle] = {200, 100};
    EXPECT_FALSE(c.snapTo({nullptr, 41, 20}));
    EXPECT_FALSE(c.snapTo({handle, std::nullopt, 20}));
    EXPECT_FALSE(c.snapTo({handle, 41, std::nullopt}));
    // None of the three snaps reaches a move, so the pointer stays where it was.
    EXPECT_TRUE(pointer.moves.empty());
}

TEST_F(CursorTest, ClipToAFormConvertsItsTwipsWithIntegerDivision) {
    PointerControl c(pointer, screens);
    // At 15 twips per pixel, left 1500 / 15 = 100 and right (1500 + 3000) / 15 = 300; the bounds
    // are left, top, right, bottom.
    c.confineTo(TwipsRect{1500, 750, 3000, 1500});
    EXPECT_EQ(pointer.clips.back(), (PixelBounds{100, 50, 300, 150}));
    // Each edge is converted once: top -29 / 15 truncates to -1, and bottom (-29 + 1500) / 15 =
    // 1471 / 15 truncates to 98, not to -1 + 100.
    c.confineTo(TwipsRect{1529, -29, 3000, 1500}); // truncation toward zero
    EXPECT_EQ(pointer.clips.back(), (PixelBounds{101, -1, 301, 98}));
}

TEST_F(CursorTest, ClipToTheScreenCoversThePrimaryScreen) {
    PointerControl c(pointer, screens);
    c.confineTo(CursorScreen{});
    EXPECT_EQ(pointer.clips.back(), (PixelBounds{0, 0, 1280, 1024}));
}

TEST_F(CursorTest, ClipToAControlUsesItsScreenCornersAndKeepsZeroForWhatFails) {
    PointerControl c(pointer, screens);
    pointer.clientOrigins[handle] = {200, 100};
    c.confineTo(CursorControl{handle, 41, 20});
    EXPECT_EQ(pointer.clips.back(), (PixelBounds{200, 100, 241, 120}));

    c.confineTo(CursorControl{handle, std::nullopt, 20});
    // A missing width leaves right and bottom at zero while the origin stays, and a null handle
    // leaves all four at zero.
    EXPECT_EQ(pointer.clips.back(), (PixelBounds{200, 100, 0, 0}));
    c.confineTo(CursorControl{nullptr, 41, 20});
    EXPECT_EQ(pointer.clips.back(), (PixelBounds{0, 0, 0, 0}));
    EXPECT_EQ(pointer.clips.size(), 3u); // the confinement is always applied
}

TEST_F(CursorTest, ClipToAFormSkipsAFactorThatRoundsToZero) {
    // The horizontal factor 0.4 rounds to zero, so the x edges stay 0 instead of dividing by zero,
    // while y still uses 15: 750 / 15 = 50 and 2250 / 15 = 150.
    screens.factors = {0.4, 15};
    PointerControl c(pointer, screens);
    c.confineTo(TwipsRect{1500, 750, 3000, 1500});
    EXPECT_EQ(pointer.clips.back(), (PixelBounds{0, 50, 0, 150}));
}

TEST_F(CursorTest, VisibleMovesTheDisplayCountByOneOnEverySet) {
    PointerControl c(pointer, screens);
    pointer.displayCount = 0;
    c.setVisible(false);
    c.setVisible(false);
    c.setVisible(true);
    // Each call moves the count by one without regard to the current flag: 0, -1, -2, -1.
    EXPECT_EQ(pointer.displayCount, -1);
    EXPECT_EQ(pointer.showCalls, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(c.isVisible());
    c.setVisible(false);
    EXPECT_FALSE(c.isVisible());
}

} // namespace
} // namespace vekta
