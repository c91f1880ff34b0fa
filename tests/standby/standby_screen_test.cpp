#include "standby/standby_screen.h"

#include "fakes/fake_local_clock.h"
#include "fakes/fake_pointer.h"
#include "fakes/fake_screen_metrics.h"
#include "fakes/fake_screen_saver.h"
#include "fakes/fake_window_background.h"
#include "watchers/alarm_watcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vekta {
namespace {

// A key or a click on a widget or on a window of its own (QWindow).
void pressKey(QObject* target, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

template <class Target> void click(Target* target) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

class StandbyScreenTest : public ::testing::Test {
  protected:
    test::FakeLocalClock clock;
    test::FakePointer pointer;
    test::FakeScreenSaver saver;
    test::FakeScreenMetrics screens; // 1280 x 1024 at 15 twips per pixel
    test::FakeWindowBackground background;
    StandbyScreen form{clock, pointer, saver, screens, background};

    StandbyScreenTest() { clock.time = {2010, 11, 29, 15, 21, 33}; }

    template <class T = QLabel> T* control(const char* name) {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Where a control of the band stands on the screen.
    QRect onScreen(const char* name) {
        const QWidget* c = control<QWidget>(name);
        return c ? QRect(c->mapTo(&form, QPoint()) + form.pos(), c->size()) : QRect();
    }

    // Shows the screen modally and runs `whileUp` from inside its event loop.
    // A screen that does not close is closed after a few seconds, so that a
    // failing test ends.
    bool showAnd(const std::function<void()>& whileUp, bool standbyUse = false) {
        QTimer::singleShot(0, &form, whileUp);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &form, [this] {
            ADD_FAILURE() << "the screen did not close";
            form.close();
        });
        guard.start(5000);
        return standbyUse ? form.showStandby() : form.showModal();
    }
};

// The emblem is held while the screen is up and dropped when it closes.
// Decoding it by guessing its format would load every image-format plugin on
// the system into the program, for good.
TEST_F(StandbyScreenTest, TheEmblemIsHeldOnlyWhileUpAndDecodedWithoutAnImagePlugin) {
    showAnd([&] {
        EXPECT_EQ(control("Image5")->pixmap().size(), QSize(317, 252));
        pressKey(&form, Qt::Key_Escape);
    });
    EXPECT_TRUE(control("Image5")->pixmap().isNull());
#ifdef __linux__
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("/imageformats/"));
#endif
}

TEST_F(StandbyScreenTest, WhileUpThePointerIsHiddenAndTheSaverHeldAndClosingGivesBothBack) {
    pointer.displayCount = 2; // raised elsewhere before the screen came up
    const bool shown = showAnd(
        [&] {
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(pointer.displayCount, -1);
            EXPECT_TRUE(saver.held);
            EXPECT_TRUE(form.inStandbyUse());
            pressKey(&form, Qt::Key_Shift); // Shift alone closes it
        },
        true);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(pointer.displayCount, 0);
    EXPECT_EQ(saver.calls, (std::vector<std::string>{"inhibit", "release"}));
    EXPECT_FALSE(form.inStandbyUse());
}

TEST_F(StandbyScreenTest, TheDisplayCountEndsAtZeroWhateverItWasBefore) {
    for (const int before : {3, 0, -1, -4}) {
        pointer.displayCount = before;
        showAnd([&] {
            EXPECT_LT(pointer.displayCount, 0) << before;
            pressKey(&form, Qt::Key_Shift);
        });
        EXPECT_EQ(pointer.displayCount, 0) << before;
    }
}

TEST_F(StandbyScreenTest, CoversThePrimaryScreenWithTheLinesInTheirColoursAndTheStardate) {
    showAnd([&] {
        // The black over the whole screen is the window system's; the
        // program draws only the band from the emblem to the lines.
        // (Its size is the window system's: this one's own screen is the
        // fake's 1280 x 1024 only in name.)
        const QWindow& backdrop = form.backdrop();
        EXPECT_EQ(backdrop.position(), QPoint(0, 0));
        EXPECT_TRUE(backdrop.isVisible());
        EXPECT_EQ(backdrop.title(), "Form5");
        EXPECT_TRUE(backdrop.windowStates().testFlag(Qt::WindowFullScreen));
        EXPECT_TRUE(backdrop.flags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(backdrop.flags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(backdrop.modality(), Qt::ApplicationModal);
        EXPECT_EQ(background.filled, std::vector<const QWindow*>{&backdrop});
        EXPECT_EQ(form.geometry(), QRect(0, 106, 1280, 512 - 106));
        EXPECT_EQ(onScreen("Picture4"), form.geometry());
        // 19200 x 15360 twips: emblem at 6832.5, 1585.71; lines at 6245.71 and 6965.71.
        EXPECT_EQ(onScreen("Image5"), QRect(456, 106, 369, 284));
        EXPECT_EQ(onScreen("Label13"), QRect(0, 416, 1280, 48));
        EXPECT_EQ(onScreen("Label14"), QRect(0, 464, 1280, 48));
        EXPECT_EQ(control("Label13")->text(), "United Federation of Planets");
        EXPECT_EQ(control("Label14")->text(), "Stardate 01129.1521");
        for (const char* name : {"Label13", "Label14"})
            EXPECT_EQ(control(name)->palette().color(QPalette::WindowText), QColor("#A5A5DE"))
                << name;
        // The stardate follows the second tick.
        clock.time.minute = 22;
        form.onSecond();
        EXPECT_EQ(control("Label14")->text(), "Stardate 01129.1522");
        pressKey(&form, Qt::Key_Escape);
    });
    clock.time.minute = 23;
    form.onSecond();
    EXPECT_EQ(control("Label14")->text(), "s") << "refreshed while closed";
}

// The stardate line is as wide as the screen; its text covers a fraction.
TEST_F(StandbyScreenTest, ANewStardateRepaintsOnlyWhereTheTextStands) {
    struct PaintedArea : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } area;
    // Runs the event loop for a while: every repaint due is done.
    const auto settle = [] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    showAnd([&] {
        QLabel* line = control("Label14");
        line->installEventFilter(&area);
        // The first showing and its first stardate are drawn whole.
        clock.time.minute = 22;
        form.onSecond();
        settle();
        area.painted = {};
        clock.time.minute = 23;
        form.onSecond();
        settle();
        const QRect text =
            QFontMetrics(line->font())
                .boundingRect(line->contentsRect(), int(line->alignment()), line->text());
        EXPECT_FALSE(area.painted.isEmpty()) << "the new stardate was not drawn";
        EXPECT_TRUE(area.painted.contains(text));
        EXPECT_LE(area.painted.boundingRect().width(), text.width() + 8)
            << "repainted " << area.painted.boundingRect().width() << " px of " << line->width();
        pressKey(&form, Qt::Key_Escape);
    });
}

// Where the window system fills no black of its own, the backdrop draws it,
// as large as the screen; where it does, the program draws nothing there.
TEST_F(StandbyScreenTest, TheBackdropDrawsItsBlackOnlyWhereTheWindowSystemCannot) {
    for (const bool systemFills : {true, false}) {
        SCOPED_TRACE(systemFills ? "the window system fills" : "it cannot");
        background.fills = systemFills;
        // The last showing's windows go once the event that closed it is done.
        QCoreApplication::processEvents();
        showAnd([&] {
            const auto& backdrop = static_cast<const StandbyBackdrop&>(form.backdrop());
            EXPECT_EQ(backdrop.drawsOwnBlack(), !systemFills);
            if (!systemFills) {
                QCoreApplication::processEvents();
                const QImage shown = QGuiApplication::primaryScreen()
                                         ->grabWindow(backdrop.winId(), 10, 700, 40, 40)
                                         .toImage();
                ASSERT_FALSE(shown.isNull());
                EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::black));
            }
            pressKey(&form, Qt::Key_Escape);
        });
    }
}

TEST_F(StandbyScreenTest, AnyKeyOrClickOnAnyPartClosesIt) {
    const struct {
        const char* name;
        std::function<void()> act;
    } ways[] = {
        {"Shift on the window", [this] { pressKey(&form, Qt::Key_Shift); }},
        {"a letter on Label14", [this] { pressKey(control("Label14"), Qt::Key_A); }},
        {"a click on Picture4", [this] { click(control<QWidget>("Picture4")); }},
        {"a click on Image5", [this] { click(control("Image5")); }},
        {"a click on Label13", [this] { click(control("Label13")); }},
        {"a click on Label14", [this] { click(control("Label14")); }},
    };
    for (const auto& way : ways) {
        EXPECT_TRUE(showAnd(way.act)) << way.name;
        EXPECT_FALSE(form.isVisible()) << way.name;
        EXPECT_EQ(pointer.displayCount, 0) << way.name;
        EXPECT_FALSE(saver.held) << way.name;
    }
}

// The shown windows titled like the screen other than the screen itself.
std::vector<QWindow*> shownCovers(const StandbyScreen& form) {
    std::vector<QWindow*> covers;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w != &form.backdrop() && w->isVisible() && w->title() == form.backdrop().title())
            covers.push_back(w);
    return covers;
}

// Every screen but the primary one gets a plain black window while the
// screen is up, with no pointer over it; a key or a click on any of them
// closes the screen, and they go with it.
TEST_F(StandbyScreenTest, EveryOtherScreenIsCoveredInBlackUntilTheScreenCloses) {
    screens.all = {{0, 0, 1280, 1024}, {1280, 0, 1024, 768}, {-800, 0, 800, 600}};
    const struct {
        const char* name;
        std::function<void(QWindow*)> act;
    } ways[] = {
        {"a click", [](QWindow* cover) { click(cover); }},
        {"a key", [](QWindow* cover) { pressKey(cover, Qt::Key_A); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        EXPECT_TRUE(showAnd([&] {
            const std::vector<QWindow*> covers = shownCovers(form);
            std::vector<QRect> places;
            for (QWindow* cover : covers) {
                places.push_back(cover->geometry());
                EXPECT_NE(std::find(background.filled.begin(), background.filled.end(), cover),
                          background.filled.end())
                    << "a cover is not black";
                EXPECT_EQ(cover->cursor().shape(), Qt::BlankCursor);
                EXPECT_TRUE(cover->children().isEmpty()) << "a cover shows more than black";
            }
            std::sort(places.begin(), places.end(),
                      [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
            EXPECT_EQ(places,
                      (std::vector<QRect>{QRect(-800, 0, 800, 600), QRect(1280, 0, 1024, 768)}));
            if (!covers.empty())
                way.act(covers.back());
        }));
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(shownCovers(form).empty()) << "a cover stayed after the screen closed";
    }
}

TEST_F(StandbyScreenTest, TheAlarmUseShowsTheMessageCentredWithoutTheStardateLine) {
    form.showAlarmMessage(alarmMessage("07:05:00"));
    // Touching the screen loads it without showing it.
    EXPECT_FALSE(form.isVisible());
    EXPECT_LT(pointer.displayCount, 0);
    EXPECT_TRUE(saver.held);

    showAnd([&] {
        QLabel* upper = control("Label13");
        EXPECT_FALSE(control("Label14")->isVisible());
        EXPECT_EQ(upper->text(),
                  "Es ist jetzt 07:05\n\nSie wollten um diese\nZeit geweckt werden.");
        EXPECT_EQ(onScreen("Label13").y(), 416); // the top stays where the load put it
        EXPECT_GT(upper->height(), 3 * 48);      // grown to four lines
        EXPECT_EQ(onScreen("Label13").center().x(), QRect(0, 0, 1280, 1024).center().x());
        EXPECT_TRUE(form.geometry().contains(onScreen("Label13"))) << "the band cuts the message";
        clock.time.minute = 22; // the hidden line still refreshes
        form.onSecond();
        EXPECT_EQ(control("Label14")->text(), "Stardate 01129.1522");
        click(upper);
    });
    EXPECT_EQ(pointer.displayCount, 0);

    // The next showing starts from the design again.
    showAnd([&] {
        EXPECT_TRUE(control("Label14")->isVisible());
        EXPECT_EQ(control("Label13")->text(), "United Federation of Planets");
        EXPECT_EQ(onScreen("Label13"), QRect(0, 416, 1280, 48));
        pressKey(&form, Qt::Key_Space);
    });
}

TEST_F(StandbyScreenTest, AnAlarmOnTheStandbyScreenThatIsUpChangesOnlyItsLines) {
    showAnd(
        [&] {
            form.showAlarmMessage(alarmMessage("07:05:00"));
            EXPECT_TRUE(form.isVisible());
            EXPECT_FALSE(control("Label14")->isVisible());
            EXPECT_TRUE(control("Label13")->text().startsWith("Es ist jetzt 07:05\n"));
            EXPECT_EQ(pointer.displayCount, -1); // no second load
            EXPECT_EQ(saver.calls.size(), 1u);
            pressKey(&form, Qt::Key_Shift);
        },
        true);
    EXPECT_EQ(pointer.displayCount, 0);
    EXPECT_FALSE(form.inStandbyUse());
}

TEST_F(StandbyScreenTest, ASecondShowWhileUpDoesNothing) {
    showAnd([&] {
        EXPECT_FALSE(form.showModal());
        EXPECT_EQ(pointer.displayCount, -1);
        EXPECT_EQ(saver.calls.size(), 1u);
        EXPECT_TRUE(form.isVisible());
        pressKey(&form, Qt::Key_Shift);
    });
    EXPECT_EQ(pointer.displayCount, 0);
}

TEST_F(StandbyScreenTest, OtherTimersKeepFiringWhileTheScreenIsUp) {
    int ticks = 0;
    QTimer other;
    other.setInterval(5);
    QObject::connect(&other, &QTimer::timeout, [&] {
        if (++ticks == 3)
            pressKey(&form, Qt::Key_Shift);
    });
    EXPECT_TRUE(showAnd([&] { other.start(); }));
    EXPECT_GE(ticks, 3);
}

} // namespace
} // namespace vekta
