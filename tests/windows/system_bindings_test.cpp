/*
 * Tests the Windows system bindings against the live system: the hidden SystemMessages window, how
 * SessionEnd answers session-end messages, how RawInputActivity classifies raw input, the
 * screen-saver hold and WindowsPointer. SessionEnd and RawInputActivity take a SystemMessages in
 * their constructors, and the tests send messages straight to its window to reach them. Each
 * parameterised suite lists its cases as structs whose name field becomes the test name.
 */
#include "platform/windows/execution_state_screen_saver.h"
#include "platform/windows/raw_input_activity.h"
#include "platform/windows/session_end.h"
#include "platform/windows/system_messages.h"
#include "platform/windows/windows_local_clock.h"
#include "platform/windows/windows_pointer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vekta {
namespace {

TEST(SystemMessages, IsAHiddenTopLevelWindowThatBroadcastsReach) {
    SystemMessages messages;
    ASSERT_NE(messages.window(), nullptr);
    // Not a child and not message-only (whose parent is HWND_MESSAGE).
    EXPECT_EQ(GetAncestor(messages.window(), GA_PARENT), GetDesktopWindow());
    EXPECT_FALSE(IsWindowVisible(messages.window()));
    EXPECT_TRUE(GetWindowLongW(messages.window(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

// Constructing a second instance must neither fail nor share the first one's window.
TEST(SystemMessages, TwoOfThemCanLiveSideBySide) {
    SystemMessages one;
    SystemMessages two;
    EXPECT_NE(one.window(), nullptr);
    EXPECT_NE(two.window(), nullptr);
    EXPECT_NE(one.window(), two.window());
}

// message and ending are the message and wParam sent; answer is what SendMessageW must return;
// shutdowns is how often shutdownRequested must fire.
struct SessionCase {
    const char* name;
    UINT message;
    WPARAM ending;
    LRESULT answer;
    int shutdowns;
};

class SessionEndTest : public ::testing::TestWithParam<SessionCase> {};

// The place is saved when the session really ends, inside the message,
// before Windows may end the process; a query alone and an end that another
// program refused save nothing, and nothing holds the end up.
TEST_P(SessionEndTest, SavesOnlyWhenTheSessionReallyEnds) {
    const SessionCase& c = GetParam();
    SystemMessages messages;
    SessionEnd end(messages);
    int shutdowns = 0;
    QObject::connect(&end, &SessionEnd::shutdownRequested, [&] { ++shutdowns; });
    // SendMessageW returns only after the window procedure has handled the message, and the lambda
    // is connected without a context object in the same thread, so the count can be checked right
    // after. lParam stays ENDSESSION_LOGOFF in every case.
    EXPECT_EQ(SendMessageW(messages.window(), c.message, c.ending, ENDSESSION_LOGOFF), c.answer);
    EXPECT_EQ(shutdowns, c.shutdowns);
}

// A query must answer TRUE and save nothing. An end with wParam FALSE, meaning another program
// refused, saves nothing. Only an end with TRUE fires exactly once.
INSTANTIATE_TEST_SUITE_P(Messages, SessionEndTest,
                         ::testing::Values(SessionCase{"Query", WM_QUERYENDSESSION, 0, TRUE, 0},
                                           SessionCase{"EndRefused", WM_ENDSESSION, FALSE, 0, 0},
                                           SessionCase{"End", WM_ENDSESSION, TRUE, 0, 1}),
                         [](const ::testing::TestParamInfo<SessionCase>& info) {
                             return info.param.name;
                         });

// keyFlags is used only for keyboard cases; the mouse fields only for the others.
struct RawCase {
    const char* name;
    DWORD type;
    USHORT keyFlags;
    USHORT mouseFlags;
    USHORT buttonFlags;
    LONG dx, dy;
    RawInputActivity::Meaning meaning;
};

class RawInputMeaningTest : public ::testing::TestWithParam<RawCase> {};

TEST_P(RawInputMeaningTest, KeyPressesAndButtonsAreInputMotionIsMotion) {
    const RawCase& c = GetParam();
    // Zero-initialised, so every field a case does not set reads as 0.
    RAWINPUT input{};
    input.header.dwType = c.type;
    if (c.type == RIM_TYPEKEYBOARD) {
        input.data.keyboard.Flags = c.keyFlags;
    } else {
        input.data.mouse.usFlags = c.mouseFlags;
        input.data.mouse.usButtonFlags = c.buttonFlags;
        input.data.mouse.lLastX = c.dx;
        input.data.mouse.lLastY = c.dy;
    }
    EXPECT_EQ(RawInputActivity::meaningOf(input), c.meaning);
}

using M = RawInputActivity::Meaning;
// RI_KEY_MAKE is 0, so a key is a press unless RI_KEY_BREAK is set, and E0 alone is still a press.
// A relative mouse report with no movement means nothing. An absolute report at 0,0 still counts
// as motion. Any other device type counts as input.
INSTANTIATE_TEST_SUITE_P(
    Reports, RawInputMeaningTest,
    ::testing::Values(
        RawCase{"KeyDown", RIM_TYPEKEYBOARD, RI_KEY_MAKE, 0, 0, 0, 0, M::Input},
        RawCase{"KeyUp", RIM_TYPEKEYBOARD, RI_KEY_BREAK, 0, 0, 0, 0, M::Nothing},
        RawCase{"ExtendedKeyDown", RIM_TYPEKEYBOARD, RI_KEY_E0, 0, 0, 0, 0, M::Input},
        RawCase{"MouseMoved", RIM_TYPEMOUSE, 0, MOUSE_MOVE_RELATIVE, 0, 3, -1, M::PointerMotion},
        RawCase{"MouseStill", RIM_TYPEMOUSE, 0, MOUSE_MOVE_RELATIVE, 0, 0, 0, M::Nothing},
        RawCase{"TabletPlace", RIM_TYPEMOUSE, 0, MOUSE_MOVE_ABSOLUTE, 0, 0, 0, M::PointerMotion},
        RawCase{"LeftButton", RIM_TYPEMOUSE, 0, 0, RI_MOUSE_LEFT_BUTTON_DOWN, 0, 0, M::Input},
        RawCase{"Wheel", RIM_TYPEMOUSE, 0, 0, RI_MOUSE_WHEEL, 0, 0, M::Input},
        RawCase{"OtherDevice", RIM_TYPEHID, 0, 0, 0, 0, 0, M::Input}),
    [](const ::testing::TestParamInfo<RawCase>& info) { return info.param.name; });

TEST(RawInputActivity, WatchesInputOfTheWholeDesktop) {
    SystemMessages messages;
    WindowsLocalClock clock;
    RawInputActivity activity(messages, clock);
    EXPECT_TRUE(activity.watch([](const Activity&) {}));
}

// The hold is a flag, not a count. A second inhibit needs no second release, and releasing when
// nothing is held stays released.
TEST(ExecutionStateScreenSaver, HoldsOnceAndGivesBackWhatItTook) {
    ExecutionStateScreenSaver saver;
    EXPECT_FALSE(saver.held());
    saver.inhibit();
    EXPECT_TRUE(saver.held());
    saver.inhibit();
    EXPECT_TRUE(saver.held());
    saver.release();
    EXPECT_FALSE(saver.held());
    saver.release();
    EXPECT_FALSE(saver.held());
}

// showCursor returns the system's display counter. Hiding and then showing once must give exactly
// one more.
TEST(WindowsPointer, TheDisplayCountIsTheSystemsOwn) {
    WindowsPointer pointer;
    const int hidden = pointer.showCursor(false);
    EXPECT_EQ(pointer.showCursor(true), hidden + 1);
}

TEST(WindowsPointer, ClientToScreenOfNoControlIsNothing) {
    WindowsPointer pointer;
    EXPECT_EQ(pointer.clientToScreen(nullptr, {1, 2}), std::nullopt);
}

} // namespace
} // namespace vekta
