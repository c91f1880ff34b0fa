#include "clock/clock_window.h"

#include "clock/picture_box.h"
#include "fakes/fake_services.h"
#include "resources/picture_store.h"
#include "standby/standby_screen.h"
#include "tray/tray_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace vekta {
namespace {

// A clock window on fake services at 29 November 2010, 15:21:33.
class ClockWindowTest : public ::testing::Test {
protected:
    test::FakeServices fakes;
    test::MemorySettingsBackend& settings = fakes.settings;
    test::FakeLocalClock& clock = fakes.clock;
    test::FakeScreenMetrics& screens = fakes.screens;
    test::FakeSoundPlayer& sound = fakes.sound;
    test::FakeTrayIcon& tray = fakes.tray;
    test::FakeZOrder& zOrder = fakes.zOrder;
    test::FakePointer& pointer = fakes.pointer;
    test::FakeWallClockTimer& secondTimer = fakes.secondTimer;
    test::FakeActivityService& activity = fakes.activity;
    SharedState shared;
    TrayMenu trayMenu;
    std::unique_ptr<ClockWindow> window;

    // Runs `whileUp` as soon as the standby screen is up, then closes it with a key.
    void closeStandbyWhenUp(const std::function<void(StandbyScreen&)>& whileUp) {
        QTimer::singleShot(0, [this, whileUp] {
            StandbyScreen& screen = window->standbyScreen();
            whileUp(screen);
            QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
            QCoreApplication::sendEvent(&screen, &shift);
        });
    }

    ClockWindow& load() {
        window = std::make_unique<ClockWindow>(fakes.services(), shared, trayMenu);
        window->start();
        return *window;
    }

    int checkedReading() const {
        int checked = 0;
        for (int i = 1; i <= 3; ++i)
            if (trayMenu.readingItems[i]->isChecked())
                checked = checked * 10 + i;
        return checked;
    }
};

TEST_F(ClockWindowTest, FirstStartShowsTheTimeAtTheOriginAndWritesOnlyTheBackup) {
    ClockWindow& w = load();
    EXPECT_EQ(w.displayMode, 1);
    EXPECT_EQ(checkedReading(), 1);
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    EXPECT_EQ(w.size(), QSize(162, 36)); // 2425 x 545 twips
    EXPECT_EQ(w.panel->geometry(), QRect(3, 3, 153, 33));
    EXPECT_TRUE(tray.shown);
    EXPECT_EQ(tray.tip, QStringLiteral("VEKTA-Dezez"));
    EXPECT_EQ(tray.menu, trayMenu.menu) << "the tray was not handed the tray menu";
    EXPECT_FALSE(trayMenu.onTopItem->isChecked());
    EXPECT_TRUE(zOrder.calls.empty());
    ASSERT_EQ(settings.writes.size(), 2u);
    EXPECT_EQ(settings.writes[0], std::make_pair(std::string("Position/XBackup"), std::string("0")));
    EXPECT_EQ(settings.writes[1], std::make_pair(std::string("Position/YBackup"), std::string("0")));
    EXPECT_EQ(settings.changeSizes, std::vector<std::size_t>{2}) << "the backup pair is one change";
}

struct ModeCase {
    const char* stored;
    int mode;
    std::array<int, 10> glyphs;
    std::array<int, 10> leftPixels;
};

TEST_F(ClockWindowTest, SlotsShowTheGlyphsAtTheWorkedPlaces) {
    const ModeCase cases[] = {
        {"1", 1, {2, 6, 12, 3, 2, 12, 4, 4, 1, 1}, {77, 87, 97, 106, 116, 126, 135, 145, 220, 220}},
        {"2", 2, {3, 10, 11, 2, 2, 11, 3, 1, 2, 1}, {63, 72, 80, 89, 98, 107, 115, 125, 135, 145}},
        {"3", 3, {1, 2, 2, 3, 10, 11, 2, 6, 3, 2}, {60, 70, 79, 89, 99, 108, 115, 125, 135, 145}},
    };
    const PictureStore& images = PictureStore::instance();
    for (const ModeCase& c : cases) {
        settings.set("Function/Function", c.stored);
        ClockWindow& w = load();
        EXPECT_EQ(w.displayMode, c.mode);
        EXPECT_EQ(checkedReading(), c.mode);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(w.glyphSlots[i]->picture(), &images.glyph(c.glyphs[i]))
                << c.stored << " " << i;
            EXPECT_EQ(w.glyphSlots[i]->x(), c.leftPixels[i]) << c.stored << " " << i;
            EXPECT_EQ(w.glyphSlots[i]->y(), 1);
            // As wide as its glyph, as tall as the tallest glyph (the "6").
            EXPECT_EQ(w.glyphSlots[i]->size(), QSize(images.glyph(c.glyphs[i]).width(), 29));
        }
        EXPECT_EQ(w.panel->accessibleName().size(), c.mode == 1 ? 8 : 10);
    }
}

TEST_F(ClockWindowTest, ReadingOutsideOneToThreeShowsTheTimeWithoutRewritingIt) {
    for (const char* stored : {"4", "0", "abc", "", "1e309", "-1"}) {
        settings = {};
        settings.set("Function/Function", stored);
        ClockWindow& w = load();
        EXPECT_EQ(w.displayMode, 1) << stored;
        EXPECT_EQ(checkedReading(), 1) << stored;
        EXPECT_EQ(w.glyphSlots[2]->picture(), &PictureStore::instance().glyph(kGlyphColon))
            << stored;
        EXPECT_EQ(settings.values.at("Function/Function"), stored);
    }
}

TEST_F(ClockWindowTest, StoredPlaceIsRestoredAndShutdownWritesItBack) {
    settings.set("Position/X", "1500");
    settings.set("Position/Y", "750");
    ClockWindow& w = load();
    EXPECT_EQ(w.pos(), QPoint(100, 50));
    EXPECT_EQ(settings.values.at("Position/XBackup"), "1500");
    w.move(200, 300);
    settings.changeSizes.clear();
    w.shutdown();
    EXPECT_EQ(settings.values.at("Position/X"), "3000");
    EXPECT_EQ(settings.values.at("Position/Y"), "4500");
    EXPECT_EQ(settings.changeSizes, std::vector<std::size_t>{2}) << "X and Y are one change";
    EXPECT_FALSE(tray.shown);
    EXPECT_EQ(tray.removals, 1);
}

// A window manager may leave Qt believing the window stands at 0,0 while it
// stands where it was put: the stored place and a drag follow the window
// system, not that report.
TEST_F(ClockWindowTest, StoredPlaceAndDragFollowWhereTheWindowReallyStands) {
    settings.set("Position/X", "4500");
    settings.set("Position/Y", "3000");
    ClockWindow& w = load();
    w.move(0, 0); // the stale report
    fakes.windowPosition.position = QPoint(300, 200);

    QTest::mousePress(w.panel, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(w.pos(), QPoint(300, 200)) << "a drag must start from the real place";
    QTest::mouseRelease(w.panel, Qt::LeftButton, {}, QPoint(60, 10));

    w.move(0, 0);
    w.shutdown();
    EXPECT_EQ(settings.values.at("Position/X"), "4500");
    EXPECT_EQ(settings.values.at("Position/Y"), "3000");
}

TEST_F(ClockWindowTest, PlaceOffEveryScreenFallsBackToTheReachableBackup) {
    settings.set("Position/X", "-90000");
    settings.set("Position/Y", "750");
    settings.set("Position/XBackup", "3000");
    settings.set("Position/YBackup", "1500");
    ClockWindow& w = load();
    EXPECT_EQ(w.pos(), QPoint(200, 100));
}

TEST_F(ClockWindowTest, RemovedScreenBringsTheWindowBackToThePrimary) {
    screens.all.push_back({1280, 0, 1024, 768});
    settings.set("Position/X", "25000"); // on the second screen
    settings.set("Position/Y", "1500");
    settings.set("Position/XBackup", "22500");
    settings.set("Position/YBackup", "1500");
    ClockWindow& w = load();
    EXPECT_EQ(w.pos(), QPoint(1500, 100)); // beyond the primary: the backup place
    screens.change({{0, 0, 1280, 1024}});
    EXPECT_EQ(w.pos(), QPoint(0, 0));
}

TEST_F(ClockWindowTest, TickRedrawsWithTheNewTime) {
    ClockWindow& w = load();
    clock.time.second = 48;
    w.refreshReading();
    EXPECT_EQ(w.glyphSlots[6]->picture(), &PictureStore::instance().glyph(5)); // "4"
    EXPECT_EQ(w.glyphSlots[7]->picture(), &PictureStore::instance().glyph(9)); // "8"
    EXPECT_EQ(w.panel->accessibleName(), QStringLiteral("15:21:48"));
}

TEST_F(ClockWindowTest, ModeButtonStepsTimeDateStardateTimeWithCueAndStore) {
    ClockWindow& w = load();
    const std::pair<int, const char*> steps[] = {{2, "2"}, {3, "3"}, {1, "1"}};
    for (const auto& [mode, stored] : steps) {
        w.stepReading();
        EXPECT_EQ(w.displayMode, mode);
        EXPECT_EQ(checkedReading(), mode);
        EXPECT_EQ(settings.values.at("Function/Function"), stored);
        EXPECT_EQ(w.panel->accessibleName().size(), mode == 1 ? 8 : 10);
    }
    EXPECT_EQ(sound.played, std::vector<std::string>(3, "/opt/clock/2.wav"));
}

TEST_F(ClockWindowTest, ChoosingAReadingPlaysTheCueRedrawsAndStoresEvenWhenUnchanged) {
    ClockWindow& w = load();
    for (std::int16_t index : {1, 2, 2, 3}) {
        w.selectReading(index);
        EXPECT_EQ(w.displayMode, index);
        EXPECT_EQ(checkedReading(), index);
        EXPECT_EQ(settings.values.at("Function/Function"), std::to_string(index));
    }
    EXPECT_EQ(sound.played.size(), 4u);
    EXPECT_EQ(w.glyphSlots[5]->picture(), &PictureStore::instance().glyph(kGlyphDot));
}

TEST_F(ClockWindowTest, OnTopToggleFollowsTheMarkStoresItAndNeverMovesTheWindow) {
    ClockWindow& w = load();
    w.move(40, 60);
    w.toggleOnTop();
    EXPECT_TRUE(trayMenu.onTopItem->isChecked());
    EXPECT_EQ(settings.values.at("Optionen/OnTop"), "1");
    w.move(300, 200); // dragged while on top
    w.toggleOnTop();
    EXPECT_FALSE(trayMenu.onTopItem->isChecked());
    EXPECT_EQ(settings.values.at("Optionen/OnTop"), "0");
    EXPECT_EQ(w.pos(), QPoint(300, 200));
    EXPECT_EQ(zOrder.calls, (std::vector<bool>{true, false}));
}

TEST_F(ClockWindowTest, StoredOnTopIsRestoredAtStart) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"0", false}, {"2", false}, {"abc", true}, {"1.0", true}};
    for (const auto& [stored, expected] : cases) {
        settings = {};
        zOrder.calls.clear();
        trayMenu.onTopItem->setChecked(false);
        settings.set("Optionen/OnTop", stored);
        load();
        EXPECT_EQ(trayMenu.onTopItem->isChecked(), expected) << stored;
        EXPECT_EQ(zOrder.calls, expected ? std::vector<bool>{true} : std::vector<bool>{}) << stored;
    }
}

TEST_F(ClockWindowTest, TrayDoubleClickRunsStandbyOnceAtATime) {
    ClockWindow& w = load();
    bool wasUp = false;
    closeStandbyWhenUp([&](StandbyScreen& screen) {
        wasUp = screen.isShownModally();
        EXPECT_TRUE(w.trayBusy);
        EXPECT_TRUE(shared.standbyActive);
        tray.send(TrayEvent::LeftDoubleClick); // dropped while the first is busy
    });
    tray.send(TrayEvent::LeftDoubleClick);
    EXPECT_TRUE(wasUp);
    EXPECT_FALSE(w.trayBusy);
    EXPECT_FALSE(shared.standbyActive);
    EXPECT_EQ(sound.played, std::vector<std::string>{"/opt/clock/13.wav"});
    EXPECT_EQ(pointer.displayCount, 0);
}

// A notification area that shows the menu itself runs "Standby-Modus"
// outside the tray guard; a double click on the icon meanwhile neither opens
// a second screen nor plays the cue again.
TEST_F(ClockWindowTest, TrayDoubleClickDuringStandbyFromTheMenuIsDropped) {
    ClockWindow& w = load();
    closeStandbyWhenUp([&](StandbyScreen&) {
        EXPECT_FALSE(w.trayBusy);
        tray.send(TrayEvent::LeftDoubleClick);
    });
    w.showStandby(); // the menu item's command
    EXPECT_FALSE(shared.standbyActive);
    EXPECT_EQ(sound.played, std::vector<std::string>{"/opt/clock/13.wav"});
}

TEST_F(ClockWindowTest, AlarmOpensTheAlarmScreenOnceAtItsSecond) {
    settings.set("Optionen/Alarm", "1");
    settings.set("Optionen/Alarmzeit", "15:21:35");
    ClockWindow& w = load();
    w.checkAlarm(); // 15:21:33
    EXPECT_TRUE(sound.played.empty());
    int opened = 0;
    QString message;
    closeStandbyWhenUp([&](StandbyScreen& screen) {
        ++opened;
        message = screen.findChild<QLabel*>(QStringLiteral("Label13"))->text();
        w.checkAlarm(); // a tick from inside the alarm screen rings nothing
    });
    clock.time.second = 35;
    clock.utc += 2;
    w.checkAlarm();
    w.checkAlarm(); // the same second again: the alarm has rung
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Es ist jetzt 15:21")));
    EXPECT_EQ(sound.played, std::vector<std::string>{"/opt/clock/1.wav"});
}

// The clock on its second ticks: the fake wall clock and the monotonic clock
// move on together, and the second timer fires at every whole second.
class ClockOnTicksTest : public ClockWindowTest {
  protected:
    int standbyOpened = 0;

    ClockWindow& loadOnTicks() {
        clock.steady = 1'000'000;
        ClockWindow& w = load();
        EXPECT_EQ(secondTimer.next(), (WallTime{clock.utc, 0})) << "the first tick comes at once";
        secondTimer.fire();
        return w;
    }
    // The wall clock and the monotonic clock move on by `ms`; the second
    // timer and the idle deadline fire on the way, as they would.
    void pass(std::int64_t ms) {
        const std::int64_t end = clock.steady + ms;
        while (true) {
            std::int64_t next = clock.steady + (1000 - clock.nanos / 1'000'000);
            const auto at = window->idleDeadlineMs();
            EXPECT_EQ(window->idleTimer->isActive(), at.has_value());
            const bool deadline = at && *at < next;
            if (deadline)
                next = std::max(*at, clock.steady);
            if (next > end)
                break;
            advance(next - clock.steady);
            if (deadline) {
                window->idleTimer->stop();
                window->watchIdle();
            } else {
                secondTimer.fire();
            }
        }
        advance(end - clock.steady);
    }
    void advance(std::int64_t ms) {
        clock.steady += ms;
        const std::int64_t wallMs = (clock.utc * 1000 + clock.nanos / 1'000'000) + ms;
        clock.utc = wallMs / 1000;
        clock.nanos = static_cast<std::int32_t>(wallMs % 1000) * 1'000'000;
        const std::int64_t local = clock.utc; // the fake clock keeps local time on UTC
        clock.time.hour = int(local / 3600 % 24);
        clock.time.minute = int(local / 60 % 60);
        clock.time.second = int(local % 60);
    }
    void countStandby() {
        closeStandbyWhenUp([this](StandbyScreen&) { ++standbyOpened; });
    }
    // Standby after 50 s of idle time on, the pointer resting at 400, 300;
    // the standby screen closes at once and is counted.
    ClockWindow& loadIdleOnTicks() {
        settings.set("Optionen/SSaver", "1");
        settings.set("Optionen/SSaverTime", "1");
        pointer.at = {400, 300};
        ClockWindow& w = loadOnTicks();
        countStandby();
        return w;
    }
};

TEST_F(ClockOnTicksTest, EachSecondRedrawsOnceAndArmsTheNextWholeSecond) {
    ClockWindow& w = loadOnTicks();
    EXPECT_EQ(w.panel->accessibleName(), QStringLiteral("15:21:33"));
    advance(999); // the timer woke early: the old second still on the clock
    secondTimer.fire();
    EXPECT_EQ(secondTimer.next(), (WallTime{clock.utc + 1, 0}));
    advance(1);
    secondTimer.fire();
    EXPECT_EQ(w.panel->accessibleName(), QStringLiteral("15:21:34"));
    EXPECT_EQ(secondTimer.next(), (WallTime{clock.utc + 1, 0}));
    advance(3600'000 + 250); // the wall clock is set: the timer wakes at once
    secondTimer.fire();
    EXPECT_EQ(w.panel->accessibleName(), QStringLiteral("16:21:34"));
    EXPECT_EQ(secondTimer.next(), (WallTime{clock.utc + 1, 0}));
}

TEST_F(ClockOnTicksTest, TheAlarmRingsOnTheTickOfItsSecond) {
    settings.set("Optionen/Alarm", "1");
    settings.set("Optionen/Alarmzeit", "15:21:36");
    loadOnTicks();
    int opened = 0;
    closeStandbyWhenUp([&](StandbyScreen&) { ++opened; });
    pass(2'999);
    EXPECT_EQ(opened, 0);
    pass(1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(sound.played, std::vector<std::string>{"/opt/clock/1.wav"});
}

TEST_F(ClockOnTicksTest, TheAlarmScreenAndTheSoundAreMadeReadyFiveSecondsAhead) {
    settings.set("Optionen/Alarm", "1");
    settings.set("Optionen/Alarmzeit", "15:21:40");
    ClockWindow& w = loadOnTicks(); // 15:21:33
    pass(1'000);
    EXPECT_EQ(sound.prepared, 0) << "nothing is held while the alarm is far";
    EXPECT_EQ(w.findChild<StandbyScreen*>(), nullptr);
    pass(1'000); // 15:21:35
    EXPECT_EQ(sound.prepared, 1);
    ASSERT_NE(w.findChild<StandbyScreen*>(), nullptr);
    EXPECT_FALSE(w.findChild<StandbyScreen*>()->isVisible());
    EXPECT_FALSE(shared.standbyActive);
    pass(3'000);
    EXPECT_EQ(sound.prepared, 1);
}

TEST_F(ClockOnTicksTest, AStillPointerBringsStandbyAtTheLimitOfIdleTime) {
    loadIdleOnTicks();
    pass(44'000);
    EXPECT_EQ(sound.prepared, 0);
    pass(5'999);
    EXPECT_EQ(sound.prepared, 1) << "the standby screen is made ready a few seconds ahead";
    EXPECT_EQ(standbyOpened, 0);
    EXPECT_TRUE(sound.played.empty());
    const int looks = pointer.positionReads;
    EXPECT_LE(looks, 52) << "one look a second, not ten";
    pass(1);
    EXPECT_EQ(standbyOpened, 1);
    EXPECT_EQ(sound.played, std::vector<std::string>{"/opt/clock/13.wav"});
}

TEST_F(ClockOnTicksTest, InputRestartsTheIdleCount) {
    loadIdleOnTicks();
    pass(30'000);
    activity.send(Activity::Kind::Input, clock.steady); // a key, the pointer resting
    pass(49'900);
    EXPECT_EQ(standbyOpened, 0);
    pass(100);
    EXPECT_EQ(standbyOpened, 1);
}

// The program's own lines on stderr (Qt's test platform writes some too).
int programLines(const std::string& err) {
    int lines = 0;
    for (std::size_t at = err.find("vekta-dezez: "); at != std::string::npos;
         at = err.find("vekta-dezez: ", at + 1))
        ++lines;
    return lines;
}

TEST_F(ClockOnTicksTest, UnderXWaylandTheCompositorsInputRestartsTheCountAndAStillPointerRests) {
    activity.sight = {true, true};
    testing::internal::CaptureStderr();
    loadIdleOnTicks();
    EXPECT_EQ(programLines(testing::internal::GetCapturedStderr()), 0);
    pass(30'000);
    activity.send(Activity::Kind::Input, clock.steady - 500); // reported late, dated back
    pass(49'499);
    EXPECT_EQ(standbyOpened, 0);
    pass(1);
    EXPECT_EQ(standbyOpened, 1);
}

TEST_F(ClockOnTicksTest, UnderXWaylandWithoutTheCompositorsInputStandbyNeverComesOfIdleTime) {
    activity.sight = {true, false};
    testing::internal::CaptureStderr();
    ClockWindow& w = loadIdleOnTicks();
    EXPECT_EQ(programLines(testing::internal::GetCapturedStderr()), 1) << "said once";
    testing::internal::CaptureStderr();
    pass(300'000); // the pointer rests at one place all along
    EXPECT_EQ(standbyOpened, 0) << "a pointer XWayland cannot see may be in use";
    EXPECT_FALSE(w.idleTimer->isActive());
    activity.send(Activity::Kind::Input, clock.steady);
    pass(100'000);
    EXPECT_EQ(standbyOpened, 0);
    EXPECT_EQ(programLines(testing::internal::GetCapturedStderr()), 0) << "not said again";
    EXPECT_EQ(sound.prepared, 0) << "nothing is made ready for a standby that cannot come";
}

TEST_F(ClockOnTicksTest, MotionIsLookedAtAtOnceAndAtMostEveryTenthOfASecond) {
    ClockWindow& w = loadIdleOnTicks();
    pass(20'500);
    const int reads = pointer.positionReads;
    pointer.at = {403, 300}; // within 4 pixels: no restart
    activity.send(Activity::Kind::PointerMotion, clock.steady);
    EXPECT_EQ(pointer.positionReads, reads + 1);
    advance(30);
    pointer.at = {600, 300}; // moved away
    activity.send(Activity::Kind::PointerMotion, clock.steady);
    activity.send(Activity::Kind::PointerMotion, clock.steady);
    EXPECT_EQ(pointer.positionReads, reads + 1) << "the next look waits for its tenth";
    EXPECT_TRUE(w.motionTimer->isActive());
    EXPECT_EQ(w.motionTimer->interval(), 70);
    const std::int64_t movedAt = clock.steady;
    advance(70);
    w.motionTimer->stop();
    QMetaObject::invokeMethod(w.motionTimer, "timeout");
    EXPECT_EQ(pointer.positionReads, reads + 2);
    pass(50'000 - (clock.steady - movedAt) - 1);
    EXPECT_EQ(standbyOpened, 0) << "the count restarted when the pointer moved away";
    pass(1);
    EXPECT_EQ(standbyOpened, 1);
}

TEST_F(ClockOnTicksTest, APointerWarpedWithoutMotionIsSeenOnTheNextSecond) {
    loadIdleOnTicks();
    pass(40'000);
    pointer.at = {900, 700}; // moved by another program: no motion event
    pass(40'000);
    EXPECT_EQ(standbyOpened, 0);
    pass(11'000);
    EXPECT_EQ(standbyOpened, 1);
}

TEST_F(ClockWindowTest, HoverTimerRestsTheButtonOnlyOutsideTheWindow) {
    ClockWindow& w = load();
    w.move(100, 50); // 162 x 36 px: the rectangle is 100,50 .. 262,86
    const PictureStore& images = PictureStore::instance();
    pointer.at = {262, 86}; // on the edge counts as inside
    w.settleModeButton();
    EXPECT_EQ(w.windowRect().right, 262);
    QMouseEvent over(QEvent::MouseMove, QPointF(5, 5), QPointF(105, 55), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.modeButton, &over);
    EXPECT_EQ(w.modeButton->picture(), &images.modeButton(1));
    w.settleModeButton();
    EXPECT_EQ(w.modeButton->picture(), &images.modeButton(1));
    pointer.at = {263, 60};
    w.settleModeButton();
    EXPECT_EQ(w.modeButton->picture(), &images.modeButton(0));
}

// A mouse event on the clock window at a screen position, as the left
// button sees it.
void sendLeft(ClockWindow& w, QEvent::Type type, QPointF global, Qt::MouseButtons held) {
    QMouseEvent e(type, global - QPointF(w.pos()), global, Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// The left button down at 50,10, then six moves of 10 px to the right, 70 ms
// apart: long enough for a window manager to have carried them out.
void dragSixSteps(ClockWindow& w) {
    sendLeft(w, QEvent::MouseButtonPress, {50, 10}, Qt::LeftButton);
    for (int i = 1; i <= 6; ++i) {
        QThread::msleep(70);
        sendLeft(w, QEvent::MouseMove, {50.0 + 10 * i, 10}, Qt::LeftButton);
    }
}

// A window manager that keeps the window where it placed it: a drag whose
// moves leave the window there is handed over to the window manager once,
// and the place stored at the end is the one the window really has.
TEST_F(ClockWindowTest, IgnoredMovesHandTheDragToTheWindowManagerAndTheRealPlaceIsStored) {
    fakes.windowPosition.position = QPoint(559, 487);
    ClockWindow& w = load();
    dragSixSteps(w);
    EXPECT_EQ(fakes.windowPosition.systemMoves, 1);
    sendLeft(w, QEvent::MouseMove, {120, 10}, Qt::LeftButton);
    EXPECT_EQ(fakes.windowPosition.systemMoves, 1) << "handed over twice in one drag";
    sendLeft(w, QEvent::MouseButtonRelease, {120, 10}, Qt::NoButton);

    // The next drag goes to the window manager at its press.
    sendLeft(w, QEvent::MouseButtonPress, {600, 500}, Qt::LeftButton);
    EXPECT_EQ(fakes.windowPosition.systemMoves, 2);
    sendLeft(w, QEvent::MouseMove, {610, 500}, Qt::LeftButton);
    EXPECT_EQ(fakes.windowPosition.systemMoves, 2);
    EXPECT_EQ(w.pos(), QPoint(559, 487)) << "the program moved the window itself";

    w.shutdown();
    EXPECT_EQ(settings.values.at("Position/X"), "8385");
    EXPECT_EQ(settings.values.at("Position/Y"), "7305");
}

// Where the window follows, the drag stays the program's own.
TEST_F(ClockWindowTest, FollowedMovesKeepTheDragOwn) {
    ClockWindow& w = load();
    dragSixSteps(w);
    EXPECT_EQ(fakes.windowPosition.systemMoves, 0);
    EXPECT_EQ(w.pos(), QPoint(60, 0));
}

} // namespace
} // namespace vekta
