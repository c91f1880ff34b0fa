#include "app/clock_app.h"

#include "clock/clock_window.h"
#include "fakes/fake_services.h"
#include "fakes/find_widget.h"
#include "resources/picture_store.h"
#include "standby/standby_screen.h"
#include "tray/tray_menu.h"
#include "widgets/picture_box.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace vekta {
namespace {

// The program on fake services at 29 November 2010, 15:21:33.
class ClockAppTest : public ::testing::Test {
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
    std::unique_ptr<ClockApp> app;
    // Pending calls of a test end with it.
    QObject testScope;

    ClockApp& load() {
        app.reset();
        app = std::make_unique<ClockApp>(fakes.services());
        app->start();
        waitForFirstFrame();
        return *app;
    }

    // The tray icon, the stored backup of the place and the sources of
    // input come once the first frame is painted; the tray icon tells.
    void waitForFirstFrame() {
        QElapsedTimer waited;
        waited.start();
        while (!tray.shown && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The windows as the window system sees them, by their names.
    ClockWindow& window() const {
        auto* w = test::findTopLevel<ClockWindow>(QStringLiteral("Form2"));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    PictureBox& control(const QString& name) const {
        auto* c = window().findChild<PictureBox*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return *c;
    }
    PictureBox& panel() const { return control(QStringLiteral("Picture1")); }
    PictureBox& slot(int i) const { return control(QStringLiteral("PicNum(%1)").arg(i)); }
    QString shownReading() const { return panel().accessibleName(); }
    StandbyScreen* standbyScreen() const { return window().findChild<StandbyScreen*>(); }
    QMenu& trayMenu() const {
        auto* owner = test::findTopLevel<TrayMenu>(QStringLiteral("Form1"));
        EXPECT_NE(owner, nullptr);
        return owner->menu();
    }
    QAction& menuItem(const char* name, int data = 0) const {
        for (QAction* a : trayMenu().findChildren<QAction*>(QLatin1String(name)))
            if (data == 0 || a->data().toInt() == data)
                return *a;
        ADD_FAILURE() << "no menu item " << name;
        return *trayMenu().menuAction();
    }
    bool onTopMarked() const { return menuItem("mnuOnTop").isChecked(); }

    // Runs `whileUp` as soon as the standby screen is up, then closes it with a key.
    void closeStandbyWhenUp(const std::function<void(StandbyScreen&)>& whileUp) {
        QTimer::singleShot(0, &testScope, [this, whileUp] {
            ASSERT_NE(standbyScreen(), nullptr) << "woken before the standby screen was up";
            StandbyScreen& screen = *standbyScreen();
            whileUp(screen);
            QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
            QCoreApplication::sendEvent(&screen, &shift);
        });
    }

    // The marked readings of the menu, in order, as digits: 1, 2, 3 or none (0).
    int checkedReading() const {
        int checked = 0;
        for (int i = 1; i <= 3; ++i)
            if (menuItem("mnuTime", i).isChecked())
                checked = checked * 10 + i;
        return checked;
    }
};

TEST_F(ClockAppTest, FirstStartShowsTheTimeAtTheOriginAndWritesOnlyTheBackup) {
    load();
    EXPECT_EQ(checkedReading(), 1);
    EXPECT_EQ(shownReading(), QStringLiteral("15:21:33"));
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().pos(), QPoint(0, 0));
    EXPECT_EQ(window().size(), QSize(162, 36)); // 2425 x 545 twips
    EXPECT_EQ(panel().geometry(), QRect(3, 3, 153, 33));
    EXPECT_TRUE(tray.shown);
    EXPECT_EQ(tray.tip, QStringLiteral("VEKTA-Dezez"));
    EXPECT_EQ(tray.menu, &trayMenu()) << "the tray was not handed the tray menu";
    EXPECT_FALSE(onTopMarked());
    EXPECT_TRUE(zOrder.calls.empty());
    EXPECT_EQ(fakes.taskbar.hiddenWhenKeptOff, std::vector<bool>{true})
        << "the clock is not kept off the task bar before it is shown";
    ASSERT_EQ(settings.writes.size(), 2u);
    EXPECT_EQ(settings.writes[0],
              std::make_pair(std::string("Position/XBackup"), std::string("0")));
    EXPECT_EQ(settings.writes[1],
              std::make_pair(std::string("Position/YBackup"), std::string("0")));
    EXPECT_EQ(settings.changeSizes, std::vector<std::size_t>{2}) << "the backup pair is one change";
}

struct ModeCase {
    const char* stored;
    int mode;
    std::array<int, 10> glyphs;
    std::array<int, 10> leftPixels;
};

TEST_F(ClockAppTest, SlotsShowTheGlyphsAtTheWorkedPlaces) {
    const ModeCase cases[] = {
        {"1", 1, {2, 6, 12, 3, 2, 12, 4, 4, 1, 1}, {77, 87, 97, 106, 116, 126, 135, 145, 220, 220}},
        {"2", 2, {3, 10, 11, 2, 2, 11, 3, 1, 2, 1}, {63, 72, 80, 89, 98, 107, 115, 125, 135, 145}},
        {"3", 3, {1, 2, 2, 3, 10, 11, 2, 6, 3, 2}, {60, 70, 79, 89, 99, 108, 115, 125, 135, 145}},
    };
    const PictureStore& images = PictureStore::instance();
    for (const ModeCase& c : cases) {
        settings.set("Function/Function", c.stored);
        load();
        EXPECT_EQ(checkedReading(), c.mode);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(slot(i).picture(), &images.glyph(c.glyphs[i])) << c.stored << " " << i;
            EXPECT_EQ(slot(i).x(), c.leftPixels[i]) << c.stored << " " << i;
            EXPECT_EQ(slot(i).y(), 1);
            // As wide as its glyph, as tall as the tallest glyph (the "6").
            EXPECT_EQ(slot(i).size(), QSize(images.glyph(c.glyphs[i]).width(), 29));
        }
        EXPECT_EQ(shownReading().size(), c.mode == 1 ? 8 : 10);
    }
}

TEST_F(ClockAppTest, ReadingOutsideOneToThreeShowsTheTimeWithoutRewritingIt) {
    for (const char* stored : {"4", "0", "abc", "", "1e309", "-1"}) {
        settings = {};
        settings.set("Function/Function", stored);
        load();
        EXPECT_EQ(checkedReading(), 1) << stored;
        EXPECT_EQ(shownReading(), QStringLiteral("15:21:33")) << stored;
        EXPECT_EQ(slot(2).picture(), &PictureStore::instance().glyph(kGlyphColon)) << stored;
        EXPECT_EQ(settings.values.at("Function/Function"), stored);
    }
}

// The start's backup is written once the first frame is out; by then Qt may
// have heard a window manager's passing report of the place (0,0 while it
// framed the window).
TEST_F(ClockAppTest, TheStartsBackupIsWhereTheClockWasPutNotAPassingReport) {
    settings.set("Position/X", "1500");
    settings.set("Position/Y", "750");
    app = std::make_unique<ClockApp>(fakes.services());
    app->start();
    window().move(0, 0);
    waitForFirstFrame();
    EXPECT_EQ(settings.values.at("Position/XBackup"), "1500");
    EXPECT_EQ(settings.values.at("Position/YBackup"), "750");
}

// The look at the pointer each second opens a connection of its own to the
// display at its first call; like the other sources of input, it waits for
// the first frame.
TEST_F(ClockAppTest, ThePointerIsFirstLookedAtOnceTheFirstFrameIsOut) {
    pointer.answersLate = true; // asked without waiting, as on X11
    app = std::make_unique<ClockApp>(fakes.services());
    app->start();
    secondTimer.fire();
    EXPECT_EQ(pointer.askedLooks, 0) << "looked at before the first frame";
    waitForFirstFrame();
    ASSERT_TRUE(tray.shown);
    clock.time.second += 1;
    clock.utc += 1;
    clock.steady += 1000;
    secondTimer.fire();
    EXPECT_EQ(pointer.askedLooks, 1);
}

TEST_F(ClockAppTest, StoredPlaceIsRestoredAndShutdownWritesItBack) {
    settings.set("Position/X", "1500");
    settings.set("Position/Y", "750");
    ClockApp& a = load();
    EXPECT_EQ(window().pos(), QPoint(100, 50));
    EXPECT_EQ(settings.values.at("Position/XBackup"), "1500");
    window().move(200, 300);
    settings.changeSizes.clear();
    a.shutdown();
    EXPECT_EQ(settings.values.at("Position/X"), "3000");
    EXPECT_EQ(settings.values.at("Position/Y"), "4500");
    EXPECT_EQ(settings.changeSizes, std::vector<std::size_t>{2}) << "X and Y are one change";
    EXPECT_FALSE(tray.shown);
    EXPECT_EQ(tray.removals, 1);
    a.shutdown();
    EXPECT_EQ(tray.removals, 1) << "a second shutdown did it all again";
}

// The place stored at the end of a drag is not written again at the end:
// with nothing new to save, the end writes nothing and waits for no disk.
TEST_F(ClockAppTest, AnEndWithThePlaceAlreadyStoredWritesNothing) {
    ClockApp& a = load();
    QTest::mousePress(&panel(), Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseMove(&panel(), QPoint(80, 25));
    QTest::mouseRelease(&panel(), Qt::LeftButton, {}, QPoint(80, 25));
    ASSERT_EQ(settings.values.at("Position/X"), std::to_string(window().x() * 15));
    settings.changeSizes.clear();
    a.shutdown();
    EXPECT_TRUE(settings.changeSizes.empty()) << "the same place was written again";
}

// After a write that failed (a full disk), the end writes the place again
// however it stands: a store such as the settings file then saves what
// failed with it.
TEST_F(ClockAppTest, AnEndAfterAFailedWriteWritesThePlaceAgain) {
    ClockApp& a = load();
    QTest::mousePress(&panel(), Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseMove(&panel(), QPoint(80, 25));
    QTest::mouseRelease(&panel(), Qt::LeftButton, {}, QPoint(80, 25));
    settings.failWrites = true;
    QTest::mouseClick(&control(QStringLiteral("Picture2")), Qt::LeftButton, {}, QPoint(10, 10));
    settings.failWrites = false;
    settings.changeSizes.clear();
    a.shutdown();
    EXPECT_EQ(settings.changeSizes, std::vector<std::size_t>{2});
}

// A window manager may leave Qt believing the window stands at 0,0 while it
// stands where it was put: the stored place and a drag follow the window
// system, not that report.
TEST_F(ClockAppTest, StoredPlaceAndDragFollowWhereTheWindowReallyStands) {
    settings.set("Position/X", "4500");
    settings.set("Position/Y", "3000");
    ClockApp& a = load();
    window().move(0, 0); // the stale report
    fakes.windowPosition.position = QPoint(300, 200);

    QTest::mousePress(&panel(), Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(window().pos(), QPoint(300, 200)) << "a drag must start from the real place";
    QTest::mouseRelease(&panel(), Qt::LeftButton, {}, QPoint(60, 10));

    window().move(0, 0);
    a.shutdown();
    EXPECT_EQ(settings.values.at("Position/X"), "4500");
    EXPECT_EQ(settings.values.at("Position/Y"), "3000");
}

// The place is stored when a drag ends, not only at shutdown: a program that
// dies with its X server loses no drag.
TEST_F(ClockAppTest, TheEndOfADragStoresThePlace) {
    load();
    QTest::mousePress(&panel(), Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseMove(&panel(), QPoint(80, 25));
    EXPECT_EQ(settings.values.count("Position/X"), 0u) << "stored in the middle of the drag";
    QTest::mouseRelease(&panel(), Qt::LeftButton, {}, QPoint(80, 25));
    EXPECT_EQ(settings.values.at("Position/X"), std::to_string(window().x() * 15));
    EXPECT_EQ(settings.values.at("Position/Y"), std::to_string(window().y() * 15));
    EXPECT_NE(window().pos(), QPoint(0, 0));
}

// Closing the clock window (as a window manager's close does) ends the
// program with the place stored.
TEST_F(ClockAppTest, ClosingTheWindowStoresThePlace) {
    load();
    window().move(20, 10);
    window().close();
    EXPECT_EQ(settings.values.at("Position/X"), "300");
    EXPECT_EQ(settings.values.at("Position/Y"), "150");
    EXPECT_EQ(tray.removals, 1);
}

TEST_F(ClockAppTest, PlaceOffEveryScreenFallsBackToTheReachableBackup) {
    settings.set("Position/X", "-90000");
    settings.set("Position/Y", "750");
    settings.set("Position/XBackup", "3000");
    settings.set("Position/YBackup", "1500");
    load();
    EXPECT_EQ(window().pos(), QPoint(200, 100));
}

TEST_F(ClockAppTest, RemovedScreenBringsTheWindowBackToThePrimary) {
    screens.all.push_back({1280, 0, 1024, 768});
    settings.set("Position/X", "24000"); // on the second screen
    settings.set("Position/Y", "1500");
    settings.set("Position/XBackup", "22500");
    settings.set("Position/YBackup", "1500");
    load();
    EXPECT_EQ(window().pos(), QPoint(1600, 100)); // kept where it was left
    screens.change({{0, 0, 1280, 1024}});
    EXPECT_EQ(window().pos(), QPoint(0, 0));
}

// A window manager pushes a window beyond a shrunk screen's edge back to a
// sliver at that edge, and Qt may hear of that before the screen change.
TEST_F(ClockAppTest, ShrunkScreenJudgesWhereTheClockWasPutNotTheSliverLeftOfIt) {
    settings.set("Position/X", "15000");
    settings.set("Position/Y", "12000");
    load();
    ASSERT_EQ(window().pos(), QPoint(1000, 800));
    window().move(784, 597); // the window manager's push, heard first
    screens.change({{0, 0, 800, 600}});
    EXPECT_EQ(window().pos(), QPoint(0, 0));
}

// The settings file answers only after the start went on with the
// defaults. Before, the clock stayed at the default place with the default
// reading, wrote the default place over the stored backup at the start and
// over the stored place at the end.
TEST_F(ClockAppTest, SettingsThatComeLateAreTakenInAndNeverOverwrittenWithTheDefaults) {
    settings.toCome = {{"Function/Function", "3"},  {"Position/X", "4500"},
                       {"Position/Y", "3000"},      {"Position/XBackup", "1500"},
                       {"Position/YBackup", "750"}, {"Optionen/OnTop", "1"}};
    ClockApp& a = load();
    EXPECT_EQ(window().pos(), QPoint(0, 0));
    EXPECT_EQ(checkedReading(), 1);
    EXPECT_TRUE(settings.writes.empty()) << "the defaults' backup place was written";

    settings.arrive();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window().pos(), QPoint(300, 200));
    EXPECT_EQ(checkedReading(), 3);
    EXPECT_EQ(shownReading().size(), 10);
    EXPECT_TRUE(onTopMarked());
    EXPECT_EQ(zOrder.calls, std::vector<bool>{true});
    EXPECT_EQ(settings.values.at("Position/XBackup"), "4500") << "this start's place is the backup";
    EXPECT_EQ(settings.values.at("Position/YBackup"), "3000");
    a.shutdown();
    EXPECT_EQ(settings.values.at("Position/X"), "4500");
    EXPECT_EQ(settings.values.at("Position/Y"), "3000");
}

// The program ends before the file has answered: nothing it held as a
// default is written, so the stored values are there for the next start.
TEST_F(ClockAppTest, EndingBeforeTheSettingsComeWritesNoDefaults) {
    settings.toCome = {{"Position/X", "4500"}, {"Position/Y", "3000"}};
    load().shutdown();
    EXPECT_TRUE(settings.writes.empty());
    settings.arrive();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(settings.writes.empty()) << "taken in after the end";
    EXPECT_EQ(settings.values.at("Position/X"), "4500");
}

// What the user changed before the file answered wins over the file, each
// on its own: the rest is still taken in.
TEST_F(ClockAppTest, ChangesMadeBeforeTheSettingsComeWinEachOnItsOwn) {
    enum class Change { Drag, Reading, OnTop };
    for (const Change change : {Change::Drag, Change::Reading, Change::OnTop}) {
        const int caseNumber = static_cast<int>(change);
        settings = {};
        zOrder.calls.clear();
        settings.toCome = {{"Function/Function", "3"},  {"Position/X", "4500"},
                           {"Position/Y", "3000"},      {"Position/XBackup", "1500"},
                           {"Position/YBackup", "750"}, {"Optionen/OnTop", "0"}};
        ClockApp& a = load();
        switch (change) {
        case Change::Drag:
            QTest::mousePress(&panel(), Qt::LeftButton, {}, QPoint(60, 10));
            QTest::mouseMove(&panel(), QPoint(80, 25));
            QTest::mouseRelease(&panel(), Qt::LeftButton, {}, QPoint(80, 25));
            break;
        case Change::Reading:
            menuItem("mnuTime", 2).trigger();
            break;
        case Change::OnTop:
            menuItem("mnuOnTop").trigger();
            break;
        }
        const QPoint before = window().pos();
        settings.arrive();
        QCoreApplication::sendPostedEvents();

        if (change == Change::Drag) {
            EXPECT_EQ(window().pos(), before) << "the drag was undone";
            EXPECT_NE(before, QPoint(0, 0));
            EXPECT_EQ(settings.values.at("Position/XBackup"), "1500")
                << "the backup was written from the drag";
        } else {
            EXPECT_EQ(window().pos(), QPoint(300, 200)) << caseNumber;
            EXPECT_EQ(settings.values.at("Position/XBackup"), "4500") << caseNumber;
        }
        EXPECT_EQ(checkedReading(), change == Change::Reading ? 2 : 3) << caseNumber;
        EXPECT_EQ(onTopMarked(), change == Change::OnTop) << caseNumber;
        a.shutdown();
        EXPECT_EQ(settings.values.at("Position/X"), std::to_string(window().x() * 15))
            << caseNumber;
        EXPECT_EQ(settings.values.at("Function/Function"), change == Change::Reading ? "2" : "3")
            << caseNumber;
        EXPECT_EQ(settings.values.at("Optionen/OnTop"), change == Change::OnTop ? "1" : "0")
            << caseNumber;
    }
}

// The options dialog opened before the file answered showed the defaults,
// and its OK wrote the default alarm and standby options over the stored
// ones. Now the controls the user left alone take the stored values when
// they come, and an OK before then writes only the alarm or standby options
// the user changed.
TEST_F(ClockAppTest, OptionsOpenedBeforeTheSettingsComeNeverWriteTheDefaultsOverThem) {
    struct Case {
        const char* name;
        bool tickStandby;
        bool okBeforeTheValuesCome;
        const char* standby;
        const char* idleMinutes;
    };
    const Case cases[] = {
        {"untouched, OK after they came", false, false, "0", "7"},
        {"standby ticked, OK after they came", true, false, "1", "7"},
        {"standby ticked, OK before they came", true, true, "1", "4"},
    };
    for (const Case& c : cases) {
        settings = {};
        settings.toCome = {{"Optionen/Alarm", "1"},
                           {"Optionen/Alarmzeit", "07:30:00"},
                           {"Optionen/SSaver", "0"},
                           {"Optionen/SSaverTime", "7"}};
        ClockApp& a = load();
        a.showOptions();
        QWidget* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("vekta::OptionsDialog") && w->isVisible())
                dialog = w;
        ASSERT_NE(dialog, nullptr) << c.name;
        auto* hours = dialog->findChild<QLineEdit*>(QStringLiteral("txtAlarmStunden"));
        auto* standby = dialog->findChild<QCheckBox*>(QStringLiteral("Check2"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("Command1"));
        ASSERT_TRUE(hours && standby && ok) << c.name;
        if (c.tickStandby)
            standby->click();
        if (c.okBeforeTheValuesCome)
            ok->click();
        settings.arrive();
        QCoreApplication::sendPostedEvents();
        if (!c.okBeforeTheValuesCome) {
            EXPECT_EQ(hours->text(), QStringLiteral("07")) << c.name;
            EXPECT_EQ(standby->isChecked(), c.tickStandby) << c.name;
            ok->click();
        }
        EXPECT_EQ(settings.values.at("Optionen/Alarm"), "1") << c.name;
        EXPECT_EQ(settings.values.at("Optionen/Alarmzeit"), "07:30:00") << c.name;
        EXPECT_EQ(settings.values.at("Optionen/SSaver"), c.standby) << c.name;
        EXPECT_EQ(settings.values.at("Optionen/SSaverTime"), c.idleMinutes) << c.name;
        a.shutdown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ClockAppTest, ModeButtonStepsTimeDateStardateTimeWithCueAndStore) {
    load();
    const std::pair<int, const char*> steps[] = {{2, "2"}, {3, "3"}, {1, "1"}};
    for (const auto& [mode, stored] : steps) {
        QTest::mouseClick(&control(QStringLiteral("Picture2")), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(checkedReading(), mode);
        EXPECT_EQ(settings.values.at("Function/Function"), stored);
        EXPECT_EQ(shownReading().size(), mode == 1 ? 8 : 10);
    }
    EXPECT_EQ(sound.played, std::vector<std::string>(3, "/opt/clock/2.wav"));
}

TEST_F(ClockAppTest, ChoosingAReadingPlaysTheCueRedrawsAndStoresEvenWhenUnchanged) {
    load();
    for (int index : {1, 2, 2, 3}) {
        menuItem("mnuTime", index).trigger();
        EXPECT_EQ(checkedReading(), index);
        EXPECT_EQ(settings.values.at("Function/Function"), std::to_string(index));
    }
    EXPECT_EQ(sound.played.size(), 4u);
    EXPECT_EQ(slot(5).picture(), &PictureStore::instance().glyph(kGlyphDot));
}

TEST_F(ClockAppTest, OnTopToggleFollowsTheMarkStoresItAndNeverMovesTheWindow) {
    load();
    window().move(40, 60);
    menuItem("mnuOnTop").trigger();
    EXPECT_TRUE(onTopMarked());
    EXPECT_EQ(settings.values.at("Optionen/OnTop"), "1");
    window().move(300, 200); // dragged while on top
    menuItem("mnuOnTop").trigger();
    EXPECT_FALSE(onTopMarked());
    EXPECT_EQ(settings.values.at("Optionen/OnTop"), "0");
    EXPECT_EQ(window().pos(), QPoint(300, 200));
    EXPECT_EQ(zOrder.calls, (std::vector<bool>{true, false}));
}

TEST_F(ClockAppTest, StoredOnTopIsRestoredAtStart) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"0", false}, {"2", false}, {"abc", true}, {"1.0", true}};
    for (const auto& [stored, expected] : cases) {
        settings = {};
        zOrder.calls.clear();
        settings.set("Optionen/OnTop", stored);
        load();
        EXPECT_EQ(onTopMarked(), expected) << stored;
        EXPECT_EQ(zOrder.calls, expected ? std::vector<bool>{true} : std::vector<bool>{}) << stored;
    }
}

TEST_F(ClockAppTest, TrayDoubleClickRunsStandbyOnceAtATime) {
    load();
    bool wasUp = false;
    bool inStandbyUse = false;
    closeStandbyWhenUp([&](StandbyScreen& screen) {
        wasUp = screen.isShownModally();
        inStandbyUse = screen.inStandbyUse();
        tray.send(TrayEvent::LeftDoubleClick); // dropped while the first is busy
    });
    tray.send(TrayEvent::LeftDoubleClick);
    EXPECT_TRUE(wasUp);
    EXPECT_TRUE(inStandbyUse);
    EXPECT_FALSE(standbyScreen()->inStandbyUse());
    EXPECT_EQ(sound.played, std::vector<std::string>{"/opt/clock/13.wav"});
    EXPECT_EQ(pointer.displayCount, 0);

    // Once the screen has closed, the tray is served again.
    closeStandbyWhenUp([](StandbyScreen&) {});
    tray.send(TrayEvent::LeftDoubleClick);
    EXPECT_EQ(sound.played.size(), 2u);
}

// Behind the standby screen the clock is not redrawn; it shows the time
// again as soon as the screen closes. The screen's stardate follows the
// second tick.
TEST_F(ClockAppTest, NothingIsRedrawnBehindTheStandbyScreen) {
    load();
    QString shownWhileUp;
    QString stardate;
    closeStandbyWhenUp([&](StandbyScreen& screen) {
        clock.time = {2010, 11, 29, 23, 59, 59};
        clock.utc += 8 * 3600 + 38 * 60 + 26;
        secondTimer.fire();
        shownWhileUp = shownReading();
        stardate = screen.findChild<QLabel*>(QStringLiteral("Label14"))->text();
    });
    menuItem("mnuStandby").trigger();
    EXPECT_EQ(shownWhileUp, QStringLiteral("15:21:33")) << "redrawn behind the standby screen";
    EXPECT_EQ(shownReading(), QStringLiteral("23:59:59")) << "not redrawn once it closed";
    EXPECT_TRUE(stardate.startsWith(QStringLiteral("Stardate "))) << stardate.toStdString();
}

// A notification area that shows the menu itself runs "Standby-Modus"
// outside the tray guard; a double click on the icon meanwhile neither opens
// a second screen nor plays the cue again.
TEST_F(ClockAppTest, TrayDoubleClickDuringStandbyFromTheMenuIsDropped) {
    load();
    closeStandbyWhenUp([&](StandbyScreen&) { tray.send(TrayEvent::LeftDoubleClick); });
    menuItem("mnuStandby").trigger();
    EXPECT_FALSE(standbyScreen()->inStandbyUse());
    EXPECT_EQ(sound.played, std::vector<std::string>{"/opt/clock/13.wav"});
}

TEST_F(ClockAppTest, AlarmOpensTheAlarmScreenOnceAtItsSecond) {
    settings.set("Optionen/Alarm", "1");
    settings.set("Optionen/Alarmzeit", "15:21:35");
    load();
    secondTimer.fire(); // 15:21:33
    EXPECT_TRUE(sound.played.empty());
    int opened = 0;
    QString message;
    closeStandbyWhenUp([&](StandbyScreen& screen) {
        ++opened;
        message = screen.findChild<QLabel*>(QStringLiteral("Label13"))->text();
        // A tick from inside the alarm screen rings nothing.
        clock.time.second = 36;
        clock.utc += 1;
        secondTimer.fire();
    });
    clock.time.second = 35;
    clock.utc += 2;
    secondTimer.fire();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Es ist jetzt 15:21")));
    EXPECT_EQ(sound.played, std::vector<std::string>{"/opt/clock/1.wav"});
}

// The clock on its second ticks: the fake wall clock and the monotonic clock
// move on together; the second timer fires at every whole second, and the
// watchers' timers when they are due.
class ClockOnTicksTest : public ClockAppTest {
  protected:
    int standbyOpened = 0;

    void loadOnTicks() {
        clock.steady = 1'000'000;
        load();
        EXPECT_EQ(secondTimer.next(), (WallTime{clock.utc, 0})) << "the first tick comes at once";
        secondTimer.fire();
    }
    // The wall clock and the monotonic clock move on by `ms`; the timers
    // fire on the way, as they would.
    void pass(std::int64_t ms) {
        const std::int64_t end = clock.steady + ms;
        while (true) {
            std::int64_t next = clock.steady + (1000 - clock.nanos / 1'000'000);
            test::FakeTimers::Timer* timer = fakes.timers.nextDue();
            const bool timerFirst = timer && *timer->dueMs < next;
            if (timerFirst)
                next = std::max(*timer->dueMs, clock.steady);
            if (next > end)
                break;
            advance(next - clock.steady);
            if (timerFirst)
                timer->fire();
            else
                secondTimer.fire();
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
    void loadIdleOnTicks() {
        settings.set("Optionen/SSaver", "1");
        settings.set("Optionen/SSaverTime", "1");
        pointer.at = {400, 300};
        loadOnTicks();
        countStandby();
    }
};

TEST_F(ClockOnTicksTest, EachSecondRedrawsOnceAndArmsTheNextWholeSecond) {
    loadOnTicks();
    EXPECT_EQ(shownReading(), QStringLiteral("15:21:33"));
    advance(999); // the timer woke early: the old second still on the clock
    secondTimer.fire();
    EXPECT_EQ(secondTimer.next(), (WallTime{clock.utc + 1, 0}));
    advance(1);
    secondTimer.fire();
    EXPECT_EQ(shownReading(), QStringLiteral("15:21:34"));
    EXPECT_EQ(secondTimer.next(), (WallTime{clock.utc + 1, 0}));
    advance(3600'000 + 250); // the wall clock is set: the timer wakes at once
    secondTimer.fire();
    EXPECT_EQ(shownReading(), QStringLiteral("16:21:34"));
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
    loadOnTicks(); // 15:21:33
    pass(1'000);
    EXPECT_EQ(sound.prepared, 0) << "nothing is held while the alarm is far";
    EXPECT_EQ(standbyScreen(), nullptr);
    pass(1'000); // 15:21:35
    EXPECT_EQ(sound.prepared, 1);
    ASSERT_NE(standbyScreen(), nullptr);
    EXPECT_FALSE(standbyScreen()->isVisible());
    EXPECT_FALSE(standbyScreen()->inStandbyUse());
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
    loadIdleOnTicks();
    EXPECT_EQ(programLines(testing::internal::GetCapturedStderr()), 1) << "said once";
    testing::internal::CaptureStderr();
    pass(300'000); // the pointer rests at one place all along
    EXPECT_EQ(standbyOpened, 0) << "a pointer XWayland cannot see may be in use";
    EXPECT_EQ(fakes.timers.running(), 0) << "no deadline armed for a standby that cannot come";
    activity.send(Activity::Kind::Input, clock.steady);
    pass(100'000);
    EXPECT_EQ(standbyOpened, 0);
    EXPECT_EQ(programLines(testing::internal::GetCapturedStderr()), 0) << "not said again";
    EXPECT_EQ(sound.prepared, 0) << "nothing is made ready for a standby that cannot come";
}

// A compositor tells only when input resumes and when the seat has been idle
// for a while: at the limit the clock asks whether input is going on.
TEST_F(ClockOnTicksTest, InputGoingOnAtTheCompositorKeepsStandbyAwayUntilItStops) {
    loadIdleOnTicks();
    activity.goingOn = true;
    pass(120'000);
    EXPECT_EQ(standbyOpened, 0) << "standby over input the compositor saw going on";
    activity.goingOn = false;
    activity.send(Activity::Kind::Input, clock.steady - 1'000); // the idle notice
    pass(48'999);
    EXPECT_EQ(standbyOpened, 0);
    pass(1);
    EXPECT_EQ(standbyOpened, 1);
}

TEST_F(ClockOnTicksTest, MotionIsLookedAtAtOnceAndAtMostEveryTenthOfASecond) {
    loadIdleOnTicks();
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
    EXPECT_EQ(fakes.timers.nextDueMs(), clock.steady + 70);
    const std::int64_t movedAt = clock.steady;
    pass(70);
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

// After shutdown nothing is looked at or decided any more.
TEST_F(ClockOnTicksTest, NothingRunsAfterShutdown) {
    loadIdleOnTicks();
    pass(10'000);
    app->shutdown();
    EXPECT_EQ(fakes.timers.running(), 0);
    const int reads = pointer.positionReads;
    activity.send(Activity::Kind::PointerMotion, clock.steady);
    pass(100'000);
    EXPECT_EQ(pointer.positionReads, reads);
    EXPECT_EQ(standbyOpened, 0);
}

} // namespace
} // namespace vekta
