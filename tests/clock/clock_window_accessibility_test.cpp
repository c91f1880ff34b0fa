/*
 * Checks what a screen reader and a keyboard user get from ClockWindow, built on fake screen,
 * position, pointer and clock services. The fixture shows the window and gives it a reading before
 * each test, and it finds the window's parts by object name. The tests cover the accessible tree:
 * the window, one reading text, and one round button, with the glyph slots left out. They also
 * check that the button's press action emits modeButtonClicked, and which keys emit menuRequested
 * with the point below the window's left end.
 */
#include "clock/clock_window.h"

#include "fakes/fake_local_clock.h"
#include "fakes/fake_pointer.h"
#include "fakes/fake_screen_metrics.h"
#include "fakes/fake_window_position.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace vekta {
namespace {

// What a screen reader and a keyboard user meet in the clock window.
class ClockWindowAccessibilityTest : public ::testing::Test {
  protected:
    test::FakeScreenMetrics screens;
    test::FakeWindowPosition windowPosition;
    test::FakePointer pointer;
    test::FakeLocalClock clock;
    // Declared after the fakes, so they are constructed before the window that is built from them.
    ClockWindow window{screens, windowPosition, pointer, clock};

    ClockWindowAccessibilityTest() {
        window.show();
        // Mode 1 with "12:34:56" gives the reading the accessible name the tree test expects.
        window.showReading(1, "12:34:56");
    }

    // This can be null for an object with no accessible interface, so the tests assert before
    // using it.
    static QAccessibleInterface* accessible(QObject* o) {
        return QAccessible::queryAccessibleInterface(o);
    }
    QWidget* part(const QString& name) { return window.findChild<QWidget*>(name); }
};

// The window, named apart from its title, holds the reading as one text
// and in it the round button; the ten glyph slots are not in the tree.
TEST_F(ClockWindowAccessibilityTest, TheTreeIsTheWindowTheReadingAndTheRoundButton) {
    QAccessibleInterface* w = accessible(&window);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->role(), QAccessible::Window);
    EXPECT_EQ(w->text(QAccessible::Name), QStringLiteral("VEKTA-Dezez"));
    // The accessible name is set apart from the title, which stays "Form2".
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Form2"));
    EXPECT_TRUE(w->state().focusable);

    ASSERT_EQ(w->childCount(), 1);
    QAccessibleInterface* reading = w->child(0);
    EXPECT_EQ(reading->object(), part(QStringLiteral("Picture1")));
    EXPECT_EQ(reading->text(QAccessible::Name), QStringLiteral("12:34:56"));

    ASSERT_EQ(reading->childCount(), 1) << "the glyph slots are in the tree";
    QAccessibleInterface* button = reading->child(0);
    EXPECT_EQ(button->object(), part(QStringLiteral("Picture2")));
    EXPECT_EQ(reading->indexOfChild(button), 0);
    // Each slot PicNum(0) to PicNum(9) must be absent from the reading's children, so indexOfChild
    // gives -1.
    for (int i = 0; i < 10; ++i) {
        QAccessibleInterface* slot = accessible(part(QStringLiteral("PicNum(%1)").arg(i)));
        EXPECT_EQ(reading->indexOfChild(slot), -1) << i;
    }
}

TEST_F(ClockWindowAccessibilityTest, TheRoundButtonIsANamedButtonWhosePressStepsTheReading) {
    // Pressing through the accessibility layer must emit exactly one click, just as a mouse click
    // on the button does.
    QSignalSpy clicks(&window, &ClockWindow::modeButtonClicked);
    QAccessibleInterface* button = accessible(part(QStringLiteral("Picture2")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Anzeige wechseln"));
    QAccessibleActionInterface* actions = button->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 1);
}

// The Menu key and Shift+F10 ask for the menu, below the clock's left end;
// other keys and other modifiers do not.
TEST_F(ClockWindowAccessibilityTest, MenuKeyAndShiftF10AskForTheMenu) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    const Case cases[] = {
        {Qt::Key_Menu, Qt::NoModifier, true},     {Qt::Key_F10, Qt::ShiftModifier, true},
        {Qt::Key_F10, Qt::NoModifier, false},     {Qt::Key_F10, Qt::ControlModifier, false},
        {Qt::Key_Menu, Qt::ShiftModifier, false}, {Qt::Key_Space, Qt::NoModifier, false},
        {Qt::Key_Return, Qt::NoModifier, false},
    };
    // A fresh spy for each key, so counts from earlier cases do not carry over.
    for (const Case& c : cases) {
        QSignalSpy menus(&window, &ClockWindow::menuRequested);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QCoreApplication::sendEvent(&window, &press);
        ASSERT_EQ(menus.count(), c.opens ? 1 : 0)
            << QKeySequence(c.key | c.modifiers).toString().toStdString();
        if (c.opens)
            EXPECT_EQ(menus.at(0).at(0).toPoint(), window.mapToGlobal(QPoint(0, window.height())));
    }
    // With StrongFocus the window takes focus by Tab or click, so these key events can reach it.
    EXPECT_EQ(window.focusPolicy(), Qt::StrongFocus);
}

} // namespace
} // namespace vekta
