#include "clock/clock_window.h"

#include "fakes/fake_local_clock.h"
#include "fakes/fake_pointer.h"
#include "fakes/fake_screen_metrics.h"
#include "fakes/fake_window_position.h"
#include "resources/picture_store.h"
#include "widgets/picture_box.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace vekta {
namespace {

// The clock window alone on fake services, on one 1280 x 1024 screen.
class ClockWindowTest : public ::testing::Test {
  protected:
    test::FakeScreenMetrics screens;
    test::FakeWindowPosition windowPosition;
    test::FakePointer pointer;
    test::FakeLocalClock clock;
    ClockWindow window{screens, windowPosition, pointer, clock};

    ClockWindowTest() { window.show(); }

    PictureBox& modeButton() { return *window.findChild<PictureBox*>(QStringLiteral("Picture2")); }
    const QPixmap* buttonLook(int look) { return &PictureStore::instance().modeButton(look); }
    void hoverTimerTick() {
        QMetaObject::invokeMethod(window.findChild<QTimer*>(QStringLiteral("HoverTimer")),
                                  "timeout");
    }

    // A mouse event on the window at a screen position, as the left button sees it.
    void sendLeft(QEvent::Type type, QPointF global, Qt::MouseButtons held) {
        QMouseEvent e(type, global - QPointF(window.pos()), global, Qt::LeftButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &e);
    }
    // The left button down at 50,10, then six moves of 10 px to the right, 70 ms
    // apart: long enough for a window manager to have carried them out.
    void dragSixSteps() {
        sendLeft(QEvent::MouseButtonPress, {50, 10}, Qt::LeftButton);
        for (int i = 1; i <= 6; ++i) {
            clock.steady += 70;
            sendLeft(QEvent::MouseMove, {50.0 + 10 * i, 10}, Qt::LeftButton);
        }
    }
};

TEST_F(ClockWindowTest, HoverTimerRestsTheButtonOnlyOutsideTheWindow) {
    window.move(100, 50);   // 162 x 36 px: the rectangle is 100,50 .. 262,86
    pointer.at = {262, 86}; // on the edge counts as inside
    QMouseEvent over(QEvent::MouseMove, QPointF(5, 5), QPointF(105, 55), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&modeButton(), &over);
    EXPECT_EQ(modeButton().picture(), buttonLook(1));
    hoverTimerTick();
    EXPECT_EQ(modeButton().picture(), buttonLook(1));
    pointer.at = {263, 60};
    hoverTimerTick();
    EXPECT_EQ(modeButton().picture(), buttonLook(0));
    EXPECT_FALSE(window.findChild<QTimer*>(QStringLiteral("HoverTimer"))->isActive())
        << "the hover timer runs on with the button at rest";
}

TEST_F(ClockWindowTest, ClicksAndRightClicksAreReportedNotActedOn) {
    QSignalSpy clicks(&window, &ClockWindow::modeButtonClicked);
    QSignalSpy menus(&window, &ClockWindow::menuRequested);
    QSignalSpy presses(&window, &ClockWindow::pressed);
    const auto send = [](QWidget* to, QEvent::Type type, Qt::MouseButton button) {
        QMouseEvent e(type, QPointF(10, 10), to->mapToGlobal(QPointF(10, 10)), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(to, &e);
    };
    for (QWidget* part : {static_cast<QWidget*>(&modeButton()), static_cast<QWidget*>(&window)}) {
        send(part, QEvent::MouseButtonPress, Qt::LeftButton);
        send(part, QEvent::MouseButtonRelease, Qt::LeftButton);
        send(part, QEvent::MouseButtonPress, Qt::RightButton);
        send(part, QEvent::MouseButtonRelease, Qt::RightButton);
    }
    EXPECT_EQ(clicks.count(), 1) << "only a left click on the round button steps the reading";
    EXPECT_EQ(menus.count(), 2);
    EXPECT_EQ(presses.count(), 4);
}

// A window manager that keeps the window where it placed it: a drag whose
// moves leave the window there is handed over to the window manager once,
// and the place to store is the one the window really has.
TEST_F(ClockWindowTest, IgnoredMovesHandTheDragToTheWindowManagerAndTheRealPlaceIsStored) {
    windowPosition.position = QPoint(559, 487);
    dragSixSteps();
    EXPECT_EQ(windowPosition.systemMoves, 1);
    sendLeft(QEvent::MouseMove, {120, 10}, Qt::LeftButton);
    EXPECT_EQ(windowPosition.systemMoves, 1) << "handed over twice in one drag";
    sendLeft(QEvent::MouseButtonRelease, {120, 10}, Qt::NoButton);

    // The next drag goes to the window manager at its press.
    sendLeft(QEvent::MouseButtonPress, {600, 500}, Qt::LeftButton);
    EXPECT_EQ(windowPosition.systemMoves, 2);
    sendLeft(QEvent::MouseMove, {610, 500}, Qt::LeftButton);
    EXPECT_EQ(windowPosition.systemMoves, 2);
    EXPECT_EQ(window.pos(), QPoint(559, 487)) << "the program moved the window itself";
    EXPECT_EQ(window.placeToStore(), (TwipsPoint{8385, 7305}));
}

// Where the window follows, the drag stays the program's own; its end is
// reported once, and a click that moves nothing reports none.
TEST_F(ClockWindowTest, FollowedMovesKeepTheDragOwn) {
    QSignalSpy ended(&window, &ClockWindow::dragEnded);
    dragSixSteps();
    EXPECT_EQ(windowPosition.systemMoves, 0);
    EXPECT_EQ(window.pos(), QPoint(60, 0));
    EXPECT_EQ(ended.count(), 0) << "reported before the button is up";
    sendLeft(QEvent::MouseButtonRelease, {110, 10}, Qt::NoButton);
    EXPECT_EQ(ended.count(), 1);
    sendLeft(QEvent::MouseButtonPress, {110, 10}, Qt::LeftButton);
    sendLeft(QEvent::MouseButtonRelease, {110, 10}, Qt::NoButton);
    EXPECT_EQ(ended.count(), 1) << "a click without a move counted as a drag";
}

} // namespace
} // namespace vekta
