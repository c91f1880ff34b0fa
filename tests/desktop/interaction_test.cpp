// Working the clock with the mouse and the keyboard: the menu from the tray
// icon and from the clock itself, the round button with its cue and its hover
// look, dragging, always on top and quitting.

#include "clock_menu.h"
#include "desktop_harness.h"

#include <gtest/gtest.h>

#include <csignal>

#include <QElapsedTimer>

#include <cmath>
#include <functional>
#include <vector>

namespace vekta::desktop {
namespace {

// Monday, 29 November 2010, 15:21:03: the time reads 15:21:0x and the date
// 29.11.2010. The wall clock runs on from there; the minute holds for 57 s.
const QString kFakeStart = QStringLiteral("2010-11-29 15:21:03");

// Twips to screen pixels at 96 dpi: 15 twips to the pixel, halves to even.
int px(int twips) {
    return static_cast<int>(std::nearbyint(twips / 15.0));
}

// Places in the clock window, in window pixels: the panel starts
// at 3,3 and the round button fills its first 30 x 30 pixels.
const QRect kButton(3, 3, 30, 30);
const QPoint kOnButton(18, 18);
const QPoint kOnPanel(50, 18);       // between the button and the first glyph
const QPoint kOnFirstGlyph(84, 18);  // the first glyph slot of the time, 80..87
const QPoint kOnBackground(159, 18); // the margin right of the panel

// The button's pictures: normal blue, and the light blue under the pointer.
constexpr std::initializer_list<QRgb> kButtonBlue{0x006BCE, 0x006BD6};
constexpr std::initializer_list<QRgb> kButtonLightBlue{0x00A5F7, 0x00ADFF};
// Each picture fills 770 of the button's 900 pixels with its two colours.
constexpr int kButtonColourPixels = 770;

// A reading as the digit row lays it out: its text at the fake start, the
// worked left edge of each slot in the panel (twips), and how many
// leading slots cannot change while a test runs.
struct Reading {
    const char* text;
    std::vector<int> left;
    int stableSlots;
};
const Reading kTime{"15:21:03", {1155, 1305, 1455, 1590, 1740, 1890, 2025, 2175}, 6};
const Reading kDate{"29.11.2010", {945, 1075, 1205, 1330, 1465, 1600, 1725, 1875, 2025, 2175}, 10};

// True when each stable slot of the window at `origin` shows exactly the
// picture of its character: the panel is at 50 twips, the glyphs 10 twips
// below its top.
bool showsReading(const QImage& shot, QPoint origin, const Reading& reading) {
    for (int i = 0; i < reading.stableSlots; ++i) {
        const QImage glyph = glyphPicture(reading.text[i]);
        const QPoint at = origin + QPoint(px(50) + px(reading.left[i]), px(50) + px(10));
        if (glyph.isNull() || !samePixels(shot.copy(QRect(at, glyph.size())), glyph))
            return false;
    }
    return true;
}

// showsReading as the condition of grabWhen.
std::function<bool(const QImage&)> showing(QPoint origin, const Reading& reading) {
    return [origin, &reading](const QImage& shot) { return showsReading(shot, origin, reading); };
}

SettingsValues placedAt(int xTwips, int yTwips, int mode) {
    return {{QStringLiteral("Function"), {{QStringLiteral("Function"), QString::number(mode)}}},
            {QStringLiteral("Position"),
             {{QStringLiteral("X"), QString::number(xTwips)},
              {QStringLiteral("Y"), QString::number(yTwips)}}}};
}

LaunchOptions launch(SettingsValues settings, std::optional<QString> fakeTime = std::nullopt) {
    LaunchOptions options;
    options.settings = std::move(settings);
    options.fakeTime = std::move(fakeTime);
    return options;
}

QString stored(ClockProcess& clock, const char* section, const char* key) {
    return clock.settings()[QLatin1String(section)][QLatin1String(key)];
}

// Waits until the settings file holds `value` under section/key.
bool storesSoon(ClockProcess& clock, const char* section, const char* key, const QString& value) {
    return waitUntil([&] { return stored(clock, section, key) == value; }, 3s);
}

bool pointerTo(QPoint p) {
    return xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())})
        .ok();
}

bool hasAbove(WindowId window) {
    return windowProperty(window, QStringLiteral("_NET_WM_STATE"))
        .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

// ---------------------------------------------------------------------------

// X = 1500, Y = 750 twips put the window at 100, 50 px.
TEST_F(DesktopTest, TrayMenuChoosesTheDate) {
    auto& clock = startClock(launch(placedAt(1500, 750, 1), kFakeStart));
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared";
    const QPoint origin = windowGeometry(*window).topLeft();
    ASSERT_EQ(origin, QPoint(100, 50));
    EXPECT_TRUE(showing(origin, kTime)(grabWhen(showing(origin, kTime), 5s)))
        << "the clock does not show the time it starts with";

    const auto shown = menu::openFromTray(clock.pid());
    ASSERT_TRUE(shown) << "a right click on the tray icon opened no menu";
    keepScreenshot(grab(), QStringLiteral("tray-menu"), shown->geometry.adjusted(-4, -4, 4, 4));
    ASSERT_TRUE(menu::choose(clock.pid(), menu::kDate)) << "the menu did not close";

    EXPECT_TRUE(showing(origin, kDate)(grabWhen(showing(origin, kDate), 3s)))
        << "the clock does not show 29.11.2010";
    EXPECT_TRUE(storesSoon(clock, "Function", "Function", QStringLiteral("2")))
        << "Function holds " << stored(clock, "Function", "Function").toStdString();
}

// Three clicks on the round button go date, stardate, time, each with the
// mode cue on the null sink's monitor. Each click gets a recording of its
// own, started before the click, so that the sound of one click cannot count
// for the next.
TEST_F(DesktopTest, RoundButtonStepsBackToTheTimeWithTheModeCueEachTime) {
    auto& clock = startClock(launch(placedAt(1500, 750, 1), kFakeStart));
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared";
    const QPoint origin = windowGeometry(*window).topLeft();
    ASSERT_FALSE(grabWhenPainted(QRect(origin, QSize(162, 36))).isNull());

    const QPoint button = origin + kOnButton;
    const char* const modes[] = {"2", "3", "1"};
    for (int click = 1; click <= 3; ++click) {
        SCOPED_TRACE(::testing::Message() << "click " << click);
        SinkRecording recording(3);
        ASSERT_TRUE(recording.waitUntilRecording()) << "the recording of the sink did not start";
        ASSERT_TRUE(
            xdotool({QStringLiteral("mousemove"), QString::number(button.x()),
                     QString::number(button.y()), QStringLiteral("click"), QStringLiteral("1")})
                .ok());
        const QString mode = QLatin1String(modes[click - 1]);
        EXPECT_TRUE(storesSoon(clock, "Function", "Function", mode))
            << "Function holds " << stored(clock, "Function", "Function").toStdString() << ", not "
            << mode.toStdString();
        const auto rms = recording.rms();
        ASSERT_TRUE(rms) << "the recording failed";
        // Silence on the null sink measures exactly 0; the cue is a short
        // blip, a tenth of a second in three.
        EXPECT_GT(*rms, 0.002) << "no mode cue reached the sink";
    }

    EXPECT_TRUE(showing(origin, kTime)(grabWhen(showing(origin, kTime), 3s)))
        << "the clock is not back at the time";
}

// The window follows the pointer exactly, whichever handle is pressed; a
// different travel for each, in every direction.
struct DragCase {
    const char* handle;
    QPoint pressed; // in the window
    QPoint travel;
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.handle;
}

class Drag : public DesktopTest, public ::testing::WithParamInterface<DragCase> {};

// X = 4500, Y = 3000 twips put the window at 300, 200 px.
TEST_P(Drag, MovesTheWindowByThePointersTravel) {
    const DragCase& c = GetParam();
    auto& clock = startClock(launch(placedAt(4500, 3000, 1)));
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared";
    const QPoint start = windowGeometry(*window).topLeft();
    ASSERT_EQ(start, QPoint(300, 200));
    ASSERT_FALSE(grabWhenPainted(QRect(start, QSize(162, 36))).isNull());

    const QPoint from = start + c.pressed;
    ASSERT_TRUE(dragPointer(from, from + c.travel).ok());
    const QPoint expected = start + c.travel;
    EXPECT_TRUE(waitUntil([&] { return windowGeometry(*window).topLeft() == expected; }, 3s))
        << "the window stands at " << ::testing::PrintToString(windowGeometry(*window).topLeft())
        << ", not at " << ::testing::PrintToString(expected);
}

INSTANTIATE_TEST_SUITE_P(Handles, Drag,
                         ::testing::Values(DragCase{"FirstGlyph", kOnFirstGlyph, {137, 91}},
                                           DragCase{"Panel", kOnPanel, {-83, 120}},
                                           DragCase{"Background", kOnBackground, {45, -67}}),
                         [](const auto& info) { return std::string(info.param.handle); });

TEST_F(DesktopTest, AlwaysOnTopSetsAboveAndARestartRestoresIt) {
    auto& first = startClock(launch(placedAt(1500, 750, 1)));
    auto window = first.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared";
    EXPECT_FALSE(hasAbove(*window)) << "the clock starts on top though OnTop is not set";

    ASSERT_TRUE(menu::openFromTray(first.pid())) << "a right click on the tray icon opened no menu";
    ASSERT_TRUE(menu::choose(first.pid(), menu::kOnTop)) << "the menu did not close";
    EXPECT_TRUE(waitUntil([&] { return hasAbove(*window); }, 3s))
        << "no _NET_WM_STATE_ABOVE: "
        << windowProperty(*window, QStringLiteral("_NET_WM_STATE")).toStdString();
    EXPECT_TRUE(storesSoon(first, "Optionen", "OnTop", QStringLiteral("1")));
    EXPECT_EQ(windowGeometry(*window).topLeft(), QPoint(100, 50))
        << "switching on top moved the clock";

    ASSERT_TRUE(first.terminate()) << "the program did not end within 5 s of SIGTERM";
    const SettingsValues kept = first.settings();
    auto& second = startClock(launch(kept));
    window = second.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared after the restart";
    EXPECT_TRUE(waitUntil([&] { return hasAbove(*window); }, 3s))
        << "after the restart the clock is not on top";
}

// The clock has no task-bar or pager entry: the window manager reads both
// states at the first showing, and they stay when the clock goes on top.
TEST_F(DesktopTest, TheClockStaysOffTheTaskBarAndThePager) {
    auto& clock = startClock(launch(placedAt(1500, 750, 1)));
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared";
    const auto skips = [&] {
        const QString state = windowProperty(*window, QStringLiteral("_NET_WM_STATE"));
        return state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")) &&
               state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"));
    };
    EXPECT_TRUE(waitUntil(skips, 3s))
        << windowProperty(*window, QStringLiteral("_NET_WM_STATE")).toStdString();
    ASSERT_TRUE(menu::openFromTray(clock.pid())) << "a right click on the tray icon opened no menu";
    ASSERT_TRUE(menu::choose(clock.pid(), menu::kOnTop)) << "the menu did not close";
    EXPECT_TRUE(waitUntil([&] { return hasAbove(*window); }, 3s));
    EXPECT_TRUE(skips()) << "on top lost the states: "
                         << windowProperty(*window, QStringLiteral("_NET_WM_STATE")).toStdString();
}

// "Beenden" stores the place the clock was dragged to, ends the program
// normally and takes the icon out of trayer's panel, which shrinks back to
// the width it had before the clock started.
TEST_F(DesktopTest, QuitStoresThePlaceEndsTheProgramAndLeavesNoTrayIcon) {
    const QString wmClass = programWmClass();
    ASSERT_TRUE(waitUntil([&] { return !findTrayIcon(wmClass, 0ms); }, 5s))
        << "an icon of an earlier test is still in the tray";
    const int emptyPanelWidth = trayPanelGeometry().width();
    ASSERT_GT(emptyPanelWidth, 0) << "no tray panel";

    auto& clock = startClock(launch(placedAt(4500, 3000, 1)));
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared";
    ASSERT_TRUE(findTrayIcon(wmClass, 10s)) << "no icon in the tray";
    const QPoint from = windowGeometry(*window).topLeft() + kOnPanel;
    ASSERT_TRUE(dragPointer(from, from + QPoint(40, 30)).ok());
    ASSERT_TRUE(
        waitUntil([&] { return windowGeometry(*window).topLeft() == QPoint(340, 230); }, 3s))
        << "the drag did not move the clock to 340,230";

    ASSERT_TRUE(menu::openFromTray(clock.pid())) << "a right click on the tray icon opened no menu";
    ASSERT_TRUE(menu::choose(clock.pid(), menu::kQuit)) << "the menu did not close";
    ASSERT_TRUE(clock.waitForExit(5s)) << "the program did not end within 5 s of Beenden";
    EXPECT_EQ(clock.exitCode(), 0) << "the program crashed or failed on Beenden";
    EXPECT_EQ(stored(clock, "Position", "X"), QStringLiteral("5100"));
    EXPECT_EQ(stored(clock, "Position", "Y"), QStringLiteral("3450"));

    EXPECT_FALSE(findTrayIcon(wmClass, 0ms)) << "the icon is still in the tray";
    EXPECT_TRUE(waitUntil([&] { return trayPanelGeometry().width() <= emptyPanelWidth; }, 5s))
        << "the tray panel keeps a slot: " << trayPanelGeometry().width() << " px wide, "
        << emptyPanelWidth << " px before the clock started";
}

// The tray menu opens where the right button is released: a press on the
// icon, a slip upwards and the release run no item (with the tray at the
// top, what lies under the pointer then would be an item of a menu opened
// at the press).
TEST_F(DesktopTest, TheTrayMenuOpensAtTheReleaseAndRunsNothing) {
    auto& clock = startClock(launch(placedAt(4500, 3000, 1)));
    ASSERT_TRUE(clock.waitForWindow()) << "no window titled Form2 appeared";
    const auto icon = findTrayIcon(programWmClass(), 10s);
    ASSERT_TRUE(icon) << "no icon in the tray";
    const QPoint at = icon->geometry.center();
    ASSERT_TRUE(
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "3"})
            .ok());
    EXPECT_TRUE(staysFalse([&] { return !popupWindows(clock.pid()).empty(); }, 500ms))
        << "the menu opened at the press";
    ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y() + 16),
                         "mouseup", "3"})
                    .ok());
    EXPECT_TRUE(waitUntil([&] { return !popupWindows(clock.pid()).empty(); }, 3s))
        << "no menu at the release";
    EXPECT_TRUE(staysFalse([&] { return !clock.isRunning(); }, 1s)) << "the release ran an item";
    ASSERT_TRUE(xdotool({"key", "Escape"}).ok());
    EXPECT_TRUE(waitUntil([&] { return popupWindows(clock.pid()).empty(); }, 3s));
    EXPECT_TRUE(clock.isRunning());
}

// A double click on the icon while its menu is open closes the menu and
// does nothing else: no standby screen.
TEST_F(DesktopTest, ADoubleClickOnTheIconWhileItsMenuIsOpenBringsNoStandby) {
    auto& clock = startClock(launch(placedAt(4500, 3000, 1)));
    ASSERT_TRUE(clock.waitForWindow()) << "no window titled Form2 appeared";
    const auto icon = findTrayIcon(programWmClass(), 10s);
    ASSERT_TRUE(icon) << "no icon in the tray";
    ASSERT_TRUE(menu::openFromTray(clock.pid())) << "a right click on the tray icon opened no menu";
    const QPoint at = icon->geometry.center();
    ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click",
                         "--repeat", "2", "--delay", "80", "1"})
                    .ok());
    EXPECT_TRUE(staysFalse(
        [&] { return !findWindows(clock.pid(), QStringLiteral("^Form5$")).empty(); }, 2s))
        << "the double click opened the standby screen";
    EXPECT_TRUE(waitUntil([&] { return popupWindows(clock.pid()).empty(); }, 3s))
        << "the menu stayed open";
}

// The place of a drag is stored when the drag ends: a clock that dies
// without its shutdown (its X server gone, or killed) keeps it.
TEST_F(DesktopTest, ADragIsStoredWhenItEnds) {
    auto& clock = startClock(launch(placedAt(4500, 3000, 1)));
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared";
    const QPoint from = windowGeometry(*window).topLeft() + kOnPanel;
    ASSERT_TRUE(dragPointer(from, from + QPoint(40, 30)).ok());
    ASSERT_TRUE(
        waitUntil([&] { return windowGeometry(*window).topLeft() == QPoint(340, 230); }, 3s))
        << "the drag did not move the clock to 340,230";
    EXPECT_TRUE(storesSoon(clock, "Position", "X", QStringLiteral("5100")));
    EXPECT_TRUE(storesSoon(clock, "Position", "Y", QStringLiteral("3450")));
    ASSERT_TRUE(clock.signalAndWait(SIGKILL, 5s));
    EXPECT_EQ(stored(clock, "Position", "X"), QStringLiteral("5100"));
    EXPECT_EQ(stored(clock, "Position", "Y"), QStringLiteral("3450"));
}

// The round button's look, watched in screenshots of the clock at 100, 50 px.
class ModeButton : public DesktopTest {
  protected:
    // Starts the clock with the pointer out of the way; false when the
    // button is not blue at start.
    bool startWithTheButtonBlue() {
        if (!pointerTo(QPoint(640, 700))) {
            ADD_FAILURE() << "could not move the pointer out of the way";
            return false;
        }
        auto& clock = startClock(launch(placedAt(1500, 750, 1)));
        const auto window = clock.waitForWindow();
        if (!window) {
            ADD_FAILURE() << "no window titled Form2 appeared";
            return false;
        }
        origin = windowGeometry(*window).topLeft();
        return shows(kButtonBlue)(grabWhenPainted(kButton.translated(origin)));
    }

    // Whether a screenshot shows the button filled with the colours.
    std::function<bool(const QImage&)> shows(std::initializer_list<QRgb> colours) const {
        const QRect button = kButton.translated(origin);
        return [=](const QImage& shot) {
            return countPixels(shot, button, colours) == kButtonColourPixels;
        };
    }

    bool turnsTo(std::initializer_list<QRgb> colours, Millis deadline) {
        return shows(colours)(grabWhen(shows(colours), deadline));
    }

    QPoint origin;
};

// The button lights up under the pointer and turns blue again soon after the
// pointer has left the window straight from the button, with no move over
// another part of the window in between (the pointer jumps).
TEST_F(ModeButton, TurnsBlueAgainSoonAfterThePointerLeaves) {
    ASSERT_TRUE(startWithTheButtonBlue()) << "the button is not blue at start";

    ASSERT_TRUE(pointerTo(origin + kOnButton));
    EXPECT_TRUE(turnsTo(kButtonLightBlue, 3s)) << "the button did not light up under the pointer";

    ASSERT_TRUE(pointerTo(origin + QPoint(18, 300)));
    QElapsedTimer left;
    left.start();
    // The timer resets the button within 50 ms; a screenshot alone takes
    // about 100 ms, more on a loaded machine. The bound tells a reset by the
    // timer from none at all.
    EXPECT_TRUE(turnsTo(kButtonBlue, 2s))
        << "the button is still not blue " << left.elapsed() << " ms after the pointer left";
}

// Moving on from the lit button over another part of the window, with no
// mouse button held, turns the button blue at the first move there, while
// the pointer is still inside the window (the hover timer would never reset
// it then).
TEST_F(ModeButton, TurnsBlueAtTheFirstMoveOverTheRestOfTheWindow) {
    ASSERT_TRUE(startWithTheButtonBlue()) << "the button is not blue at start";

    const std::pair<const char*, QPoint> places[] = {
        {"a glyph", kOnFirstGlyph}, {"the panel", kOnPanel}, {"the margin", kOnBackground}};
    for (const auto& [name, place] : places) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(pointerTo(origin + kOnButton));
        ASSERT_TRUE(turnsTo(kButtonLightBlue, 3s))
            << "the button did not light up under the pointer";
        ASSERT_TRUE(pointerTo(origin + place));
        EXPECT_TRUE(turnsTo(kButtonBlue, 1500ms))
            << "the button stays lit after the pointer moved on over " << name;
    }
}

// ---------------------------------------------------------------------------
// Without a tray host (run under with-desktop.sh --no-tray).

// The program runs without a notification area, and releasing the right
// button on the clock opens the same menu, from the panel as from the round
// button: its commands, "Beenden" included, stay within reach.
class NoTray : public DesktopTest {};

TEST_F(NoTray, RightClickOnTheClockOpensTheMenu) {
    auto& clock = startClock(launch(placedAt(1500, 750, 1), kFakeStart));
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared";
    ASSERT_TRUE(trayPanelGeometry().isNull()) << "this test needs a desktop without a tray";
    const QPoint origin = windowGeometry(*window).topLeft();
    ASSERT_FALSE(grabWhenPainted(QRect(origin, QSize(162, 36))).isNull());
    EXPECT_TRUE(clock.isRunning());

    const auto shown = menu::openAt(clock.pid(), origin + kOnPanel);
    ASSERT_TRUE(shown) << "a right click on the panel opened no menu";
    keepScreenshot(grab(), QStringLiteral("clock-menu"), shown->geometry.adjusted(-4, -4, 4, 4));
    ASSERT_TRUE(menu::choose(clock.pid(), menu::kDate)) << "the menu did not close";
    EXPECT_TRUE(storesSoon(clock, "Function", "Function", QStringLiteral("2")));
    EXPECT_TRUE(showing(origin, kDate)(grabWhen(showing(origin, kDate), 3s)))
        << "the clock does not show 29.11.2010";

    ASSERT_TRUE(menu::openAt(clock.pid(), origin + kOnButton))
        << "a right click on the round button opened no menu";
    ASSERT_TRUE(menu::choose(clock.pid(), menu::kQuit)) << "the menu did not close";
    ASSERT_TRUE(clock.waitForExit(5s)) << "the program did not end within 5 s of Beenden";
    EXPECT_EQ(clock.exitCode(), 0);
    EXPECT_EQ(stored(clock, "Function", "Function"), QStringLiteral("2"))
        << "the right click on the round button stepped the reading";
}

} // namespace
} // namespace vekta::desktop
