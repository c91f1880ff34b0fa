/*
 * Drives the options dialog over an in-memory settings store. It checks the controls' design
 * places and the state that stored values load into. It also checks what OK, Abbrechen, Enter, Esc
 * and the close command write, and how the time boxes, title drag, scroll bar and placement
 * behave. Message boxes go through the dialog's showMessage hook into a list, so no test blocks on
 * a modal box. Each test opens a dialog with open(). closed() then delivers deferred deletes,
 * because a closing dialog is only deleted later, and that deletion is what turns the QPointer
 * null.
 */
#include "options/options_dialog.h"
#include "options/wrapping_check_box.h"

#include "fakes/fake_screen_metrics.h"
#include "fakes/memory_settings_backend.h"
#include "settings/settings_store.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace vekta {
namespace {

using Write = std::pair<std::string, std::string>;

// The title of every message box the dialog shows, followed by the two message texts the tests
// expect: a wrong alarm time and a refused write.
const QString kTitle = QStringLiteral("VEKTA-Dezez");
const QString kWrongTime = QStringLiteral("Sie haben die Alarmzeit nicht korrekt eingegeben.");
const QString kNotSaved = QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.");

// The options dialog over an in-memory store at 15 twips per pixel. Message
// boxes are recorded instead of shown.
class OptionsDialogTest : public ::testing::Test {
  protected:
    test::MemorySettingsBackend backend;
    SettingsStore store{backend};
    test::FakeScreenMetrics screens;
    // A QPointer, so that the dialog deleting itself on close leaves it null, and TearDown's
    // delete of a null pointer does nothing.
    QPointer<OptionsDialog> dialog;
    std::vector<std::pair<QString, QString>> messages; // title, text

    // Deletes any dialog still open and delivers pending deferred deletes, so no dialog reaches
    // the next test.
    void TearDown() override {
        delete dialog;
        flushDeletes();
    }

    // The hook records title and text in place of a modal box. It is set before show() so that
    // every message from then on is caught.
    OptionsDialog& open() {
        dialog = new OptionsDialog(store, screens, TwipsPerPixel{15, 15});
        dialog->showMessage = [this](QWidget*, const QString& title, const QString& text) {
            messages.emplace_back(title, text);
        };
        dialog->show();
        return *dialog;
    }

    // Finds a child by object name and type. A missing child, or one of another type, fails the
    // test with its name and yields null.
    template <class T> T* control(const char* name) const {
        T* c = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QLineEdit* hours() const { return control<QLineEdit>("txtAlarmStunden"); }
    QLineEdit* minutes() const { return control<QLineEdit>("txtAlarmMinuten"); }

    // Selecting all and pressing Backspace clears the box through the keyboard. The following key
    // clicks then pass through the box's own input filtering, as a user's typing would.
    void typeInto(QLineEdit* box, const QString& text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }

    static void flushDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // true once the dialog has closed and been deleted; the pending deferred delete must be
    // delivered first.
    bool closed() {
        flushDeletes();
        return dialog.isNull();
    }
};

TEST_F(OptionsDialogTest, ControlsSitAtTheirDesignPlaces) {
    open();
    EXPECT_EQ(dialog->size(), QSize(312, 214));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Optionen"));
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    // Pixel rectangles at 15 twips per pixel, each relative to the control's parent. Check1 and
    // the time boxes sit inside Frame1, and Check2 and HScroll1 inside Frame2.
    const std::pair<const char*, QRect> places[] = {
        {"Picture2", {8, 8, 30, 30}},         {"Label1", {43, 8, 225, 30}},
        {"Picture1", {272, 8, 30, 30}},       {"Frame1", {48, 48, 89, 113}},
        {"Check1", {8, 16, 73, 25}},          {"txtAlarmStunden", {8, 64, 25, 19}},
        {"txtAlarmMinuten", {8, 88, 25, 19}}, {"Frame2", {168, 48, 97, 113}},
        {"Check2", {8, 16, 81, 71}},          {"HScroll1", {8, 88, 81, 17}},
        {"Command1", {48, 176, 89, 25}},      {"Command2", {168, 176, 97, 25}},
    };
    for (const auto& [name, rect] : places)
        EXPECT_EQ(control<QWidget>(name)->geometry(), rect) << name;
    // Auto-size labels keep their top-left corner and fit their text.
    const std::pair<const char*, QPoint> labels[] = {
        {"Label2", {8, 48}}, {"Label3", {40, 67}}, {"Label4", {40, 91}}};
    for (const auto& [name, corner] : labels)
        EXPECT_EQ(control<QLabel>(name)->pos(), corner) << name;
    EXPECT_EQ(control<QWidget>("Frame1")->parentWidget(), dialog.data());
    EXPECT_EQ(control<QWidget>("HScroll1")->parentWidget(), control<QWidget>("Frame2"));
}

// At 7.5 twips per pixel every pixel measure doubles: 312x214 becomes 624x428, and Command2's
// 168,176,97,25 becomes 336,352,194,50. The dialog is never shown, so its geometry is already set
// by the constructor.
TEST_F(OptionsDialogTest, GeometryFollowsTheTwipsPerPixel) {
    dialog = new OptionsDialog(store, screens, TwipsPerPixel{7.5, 7.5}); // 192 dpi
    EXPECT_EQ(dialog->size(), QSize(624, 428));
    EXPECT_EQ(control<QWidget>("Command2")->geometry(), QRect(336, 352, 194, 50));
}

// The box of a check box as drawn: the part of its picture left of the
// caption that is not the dialog's black.
struct CheckBoxPicture {
    // The grabbed picture of the check box, and the bounding rectangle of its non-black pixels
    // left of the caption.
    QImage image;
    QRect box;
};

// The alpha is masked off, so comparisons are by colour only.
QRgb rgbAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) & RGB_MASK;
}

// The box grows by the union of every non-black pixel left of captionLeft. If that area is all
// black the rectangle stays empty, which the width check of 8 then catches.
CheckBoxPicture drawnBox(QCheckBox* check, int captionLeft) {
    CheckBoxPicture drawn{check->grab().toImage(), QRect()};
    for (int y = 0; y < drawn.image.height(); ++y)
        for (int x = 0; x < captionLeft; ++x)
            if (rgbAt(drawn.image, x, y) != 0)
                drawn.box |= QRect(x, y, 1, 1);
    return drawn;
}

// Both check boxes have the classic sunken look of the frames and text
// boxes: a box in the dark shade above and the light shade below, with a
// check mark in the text colour when on and none when off.
TEST_F(OptionsDialogTest, CheckBoxesAreSunkenBoxesWithACheckMarkWhenOn) {
    open();
    for (const char* name : {"Check1", "Check2"}) {
        SCOPED_TRACE(name);
        auto* check = control<WrappingCheckBox>(name);
        const auto shade = [&](QPalette::ColorRole role) {
            return check->palette().color(role).rgb() & RGB_MASK;
        };
        for (bool on : {false, true}) {
            SCOPED_TRACE(on ? "on" : "off");
            check->setChecked(on);
            const CheckBoxPicture drawn = drawnBox(check, check->captionRect().left());
            ASSERT_GE(drawn.box.width(), 8) << "no box drawn";
            const int middle = drawn.box.center().x();
            // The middle column of the box must show the dark shade on its top edge and the light
            // shade on its bottom edge. The mark is counted two pixels inside those edges, so the
            // border itself is never counted as a mark.
            EXPECT_EQ(rgbAt(drawn.image, middle, drawn.box.top()), shade(QPalette::Dark));
            EXPECT_EQ(rgbAt(drawn.image, middle, drawn.box.bottom()), shade(QPalette::Light));
            int markPixels = 0;
            for (int y = drawn.box.top() + 2; y < drawn.box.bottom() - 1; ++y)
                for (int x = drawn.box.left() + 2; x < drawn.box.right() - 1; ++x)
                    markPixels += rgbAt(drawn.image, x, y) == shade(QPalette::Text);
            EXPECT_EQ(markPixels > 0, on) << markPixels << " pixels of a check mark";
        }
    }
}

// With an empty store the alarm time reads 12:00 and the scroll bar stands at 4, with the number
// in the caption. The controls that depend on the two check boxes are disabled, but Label3 and
// Label4 stay enabled. Opening writes nothing.
TEST_F(OptionsDialogTest, WithNothingStoredTheAlarmAndScrollBarAreOffAtTheirDefaults) {
    open();
    EXPECT_EQ(hours()->text(), QStringLiteral("12"));
    EXPECT_EQ(minutes()->text(), QStringLiteral("00"));
    EXPECT_EQ(control<QCheckBox>("Check1")->checkState(), Qt::Unchecked);
    EXPECT_EQ(control<QCheckBox>("Check2")->checkState(), Qt::Unchecked);
    EXPECT_EQ(control<QScrollBar>("HScroll1")->value(), 4);
    EXPECT_EQ(control<QCheckBox>("Check2")->text(),
              QStringLiteral("Schwarzer Schirm mit Federations- logo nach 4 Minuten."));
    for (const char* name : {"Label2", "txtAlarmStunden", "txtAlarmMinuten", "HScroll1"})
        EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
    for (const char* name : {"Label3", "Label4"})
        EXPECT_TRUE(control<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(control<QLabel>("Label1")->palette().color(QPalette::Window),
              QColor(0x00, 0x70, 0xDF));
    EXPECT_EQ(dialog->focusWidget(), control<QWidget>("Check1"));
    EXPECT_TRUE(backend.writes.empty());
}

// A stored "2" loads as the partial check state. An idle time of "1" keeps the design caption with
// its "&" and no number.
TEST_F(OptionsDialogTest, StoredValuesFillTheControlsAndUnusableOnesKeepTheDesignState) {
    backend.set("Optionen/Alarmzeit", "07:05:00");
    backend.set("Optionen/Alarm", "1");
    backend.set("Optionen/SSaver", "2");
    backend.set("Optionen/SSaverTime", "1"); // the design value: the caption stays
    open();
    EXPECT_EQ(hours()->text(), QStringLiteral("07"));
    EXPECT_EQ(minutes()->text(), QStringLiteral("05"));
    EXPECT_TRUE(hours()->isEnabled());
    EXPECT_EQ(control<QCheckBox>("Check2")->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(control<QWidget>("HScroll1")->isEnabled());
    EXPECT_EQ(control<QCheckBox>("Check2")->text(),
              QStringLiteral("&Schwarzer Schirm mit Federations- logo nach"));
    // A click on the dimmed box unticks it.
    QTest::mouseClick(control<QCheckBox>("Check2"), Qt::LeftButton);
    EXPECT_EQ(control<QCheckBox>("Check2")->checkState(), Qt::Unchecked);
    EXPECT_FALSE(control<QWidget>("HScroll1")->isEnabled());
    // The second opening reads the same backend after two values are changed. Per the test's name,
    // "ja" and "11" are unusable, so the alarm box stays unticked and the scroll bar keeps the
    // design value 1.
    delete dialog;

    backend.set("Optionen/Alarm", "ja");
    backend.set("Optionen/SSaverTime", "11");
    open();
    EXPECT_EQ(control<QCheckBox>("Check1")->checkState(), Qt::Unchecked);
    EXPECT_EQ(control<QScrollBar>("HScroll1")->value(), 1);
}

// Check2 goes from unticked to ticked, so it is written as "1". The recorded writes are cleared
// just before OK, so that only OK's writes are compared.
TEST_F(OptionsDialogTest, OkWritesTheFourOptionsInOrderAsOneChangeAndCloses) {
    backend.set("Optionen/Alarm", "1");
    open();
    QSignalSpy entered(dialog.data(), &OptionsDialog::optionsEntered);
    typeInto(hours(), QStringLiteral("07"));
    typeInto(minutes(), QStringLiteral("05"));
    QTest::mouseClick(control<QCheckBox>("Check2"), Qt::LeftButton);
    control<QScrollBar>("HScroll1")->setValue(7);
    EXPECT_EQ(control<QCheckBox>("Check2")->text(),
              QStringLiteral("Schwarzer Schirm mit Federations- logo nach 7 Minuten."));
    backend.writes.clear();
    backend.changeSizes.clear();
    QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
    const std::vector<Write> expected{{"Optionen/Alarm", "1"},
                                      {"Optionen/SSaver", "1"},
                                      {"Optionen/SSaverTime", "7"},
                                      {"Optionen/Alarmzeit", "07:05:00"}};
    EXPECT_EQ(backend.writes, expected);
    EXPECT_EQ(backend.changeSizes, std::vector<std::size_t>{4}) << "the four values are one change";
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(entered.size(), 1);
    // optionsEntered carries a flag as its second argument. It is true here, where the store took
    // the change, and false in the failing-write test.
    EXPECT_TRUE(entered[0][1].toBool());
    EXPECT_TRUE(closed());
}

TEST_F(OptionsDialogTest, WrongTimeShowsTheMessageWritesNothingAndFocusesTheWrongBox) {
    struct Case {
        const char* rule;
        const char* hours;
        const char* minutes;
        const char* focused;
    };
    // The last row shows the minute box winning when both boxes are wrong. Focus is put on
    // Command1 before the click, so that focus in the wrong box comes from the check itself.
    const Case cases[] = {
        {"minute 60", "12", "60", "txtAlarmMinuten"},
        {"hour 24", "24", "00", "txtAlarmStunden"},
        {"hour of one character", "7", "00", "txtAlarmStunden"},
        {"both wrong", "24", "60", "txtAlarmMinuten"},
    };
    backend.set("Optionen/Alarm", "1");
    for (const Case& c : cases) {
        open();
        typeInto(hours(), QString::fromLatin1(c.hours));
        typeInto(minutes(), QString::fromLatin1(c.minutes));
        control<QWidget>("Command1")->setFocus();
        messages.clear();
        backend.writes.clear();
        QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1u) << c.rule;
        EXPECT_EQ(messages[0], std::make_pair(kTitle, kWrongTime)) << c.rule;
        EXPECT_TRUE(backend.writes.empty()) << c.rule;
        ASSERT_FALSE(closed()) << c.rule;
        EXPECT_EQ(dialog->focusWidget(), control<QWidget>(c.focused)) << c.rule;
        delete dialog;
    }
}

// "12:" leaves the minute box empty, and with the alarm off it is disabled. OK still refuses with
// a message, but it does not move the focus onto the disabled box.
TEST_F(OptionsDialogTest, AlarmOffWithAnEmptiedMinuteBoxStillStopsOk) {
    backend.set("Optionen/Alarmzeit", "12:");
    open();
    ASSERT_FALSE(minutes()->isEnabled());
    QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(backend.writes.empty());
    ASSERT_FALSE(closed());
    EXPECT_NE(dialog->focusWidget(), minutes());
}

// Enter from Check1 acts as OK and writes all four values. Enter on Command2 acts as Abbrechen,
// and Esc closes without writing.
TEST_F(OptionsDialogTest, EnterIsOkUnlessAbbrechenHasTheFocusAndEscIsAbbrechen) {
    open();
    QTest::keyClick(control<QWidget>("Check1"), Qt::Key_Return);
    EXPECT_EQ(backend.writes.size(), 4u);
    EXPECT_TRUE(closed());

    open();
    backend.writes.clear();
    control<QWidget>("Command2")->setFocus();
    QTest::keyClick(control<QWidget>("Command2"), Qt::Key_Return);
    EXPECT_TRUE(backend.writes.empty());
    EXPECT_TRUE(closed());

    open();
    QTest::keyClick(control<QWidget>("Check2"), Qt::Key_Escape);
    EXPECT_TRUE(backend.writes.empty());
    EXPECT_TRUE(closed());
}

TEST_F(OptionsDialogTest, AbbrechenAndTheCloseCommandWriteNothing) {
    open();
    typeInto(hours(), QStringLiteral("07"));
    QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
    EXPECT_TRUE(closed());
    open();
    // close() takes the same path as the window's close command and must not write either.
    dialog->close();
    EXPECT_TRUE(closed());
    EXPECT_TRUE(backend.writes.empty());
}

TEST_F(OptionsDialogTest, FailingWriteShowsTheMessageAndKeepsTheDialogOpen) {
    backend.set("Optionen/Alarm", "1");
    open();
    QSignalSpy entered(dialog.data(), &OptionsDialog::optionsEntered);
    typeInto(hours(), QStringLiteral("06"));
    typeInto(minutes(), QStringLiteral("30"));
    backend.failWrites = true;
    QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::make_pair(kTitle, kNotSaved));
    // The backend records each entry before refusing the change, so four recorded writes show that
    // every value was tried.
    EXPECT_EQ(backend.writes.size(), 4u); // every write was tried
    ASSERT_FALSE(closed());
    EXPECT_TRUE(dialog->isVisible());
    // The running program is told what was entered.
    ASSERT_EQ(entered.size(), 1);
    const auto entry = entered[0][0].value<OptionsEntry>();
    // The entry expected: alarm ticked, standby unticked, 4 idle minutes, and the two box texts as
    // typed rather than the stored form.
    EXPECT_EQ(entry, (OptionsEntry{CheckState::Checked, CheckState::Unchecked, 4, "06", "30"}));
    EXPECT_FALSE(entered[0][1].toBool());

    // Once the store works again, OK saves and closes.
    backend.failWrites = false;
    QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(backend.values.at("Optionen/Alarmzeit"), "06:30:00");
    EXPECT_TRUE(closed());
}

// Of "a -" nothing is kept. Of the four single-character texts sent as key events, only "5"
// remains. A third digit is dropped, so "5" followed by "78" gives "57".
TEST_F(OptionsDialogTest, TimeBoxesTakeOnlyTypedDigitsTwoAtMost) {
    backend.set("Optionen/Alarm", "1");
    open();
    QLineEdit* box = hours();
    box->setFocus();
    typeInto(box, QStringLiteral("a -"));
    EXPECT_EQ(box->text(), QString());
    for (const char* typed : {"\xC3\xA4", "5", "\xD0\x96", "\xD9\xA3"}) // ä 5 Ж ٣
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString::fromUtf8(typed), {});
    EXPECT_EQ(box->text(), QStringLiteral("5"));
    QTest::keyClicks(box, QStringLiteral("78"));
    EXPECT_EQ(box->text(), QStringLiteral("57"));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("5"));
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->text(), QString());

    // Pasting "x9", by Ctrl+V or by Shift+Insert, leaves the empty box empty.
    QGuiApplication::clipboard()->setText(QStringLiteral("x9"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box->text(), QString());
}

TEST_F(OptionsDialogTest, DraggingTheTitleMovesTheDialogByThePointersTravel) {
    open();
    dialog->move(200, 150);
    for (const char* handle : {"Label1", "Picture2", "Picture1"}) {
        QWidget* h = control<QWidget>(handle);
        const QPoint start = dialog->pos();
        // A press at (10, 12) and a move to (40, 32) is a travel of (30, 20), and the dialog must
        // move by exactly that. The same holds for each of the three title handles.
        QTest::mousePress(h, Qt::LeftButton, {}, QPoint(10, 12));
        QTest::mouseMove(h, QPoint(40, 32));
        EXPECT_EQ(dialog->pos(), start + QPoint(30, 20)) << handle;
        QTest::mouseRelease(h, Qt::LeftButton, {}, QPoint(10, 12));
    }
    const QPoint before = dialog->pos();
    QWidget* title = control<QWidget>("Label1");
    // A drag with the right button must leave the dialog where it is.
    QTest::mousePress(title, Qt::RightButton, {}, QPoint(10, 12));
    QTest::mouseMove(title, QPoint(60, 40));
    QTest::mouseRelease(title, Qt::RightButton, {}, QPoint(60, 40));
    EXPECT_EQ(dialog->pos(), before);
}

TEST_F(OptionsDialogTest, ArrowKeysMoveTheIdleMinutesTheWayTheyPoint) {
    backend.set("Optionen/SSaver", "1");
    open();
    auto* scroll = control<QScrollBar>("HScroll1");
    ASSERT_EQ(scroll->value(), 4);
    // Right raises the idle minutes by one from the stored default of 4, and each Left lowers them
    // by one.
    QTest::keyClick(scroll, Qt::Key_Right);
    EXPECT_EQ(scroll->value(), 5);
    QTest::keyClick(scroll, Qt::Key_Left);
    QTest::keyClick(scroll, Qt::Key_Left);
    EXPECT_EQ(scroll->value(), 3);
}

// The dialog opens centred over the clock, on the clock's screen, and stays
// inside that screen when the clock sits at its edge.
TEST_F(OptionsDialogTest, OpensCentredOverItsOwnerInsideTheOwnersScreen) {
    // Two screens side by side, the second starting at x 1280.
    screens.all = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    const QRect second(1280, 0, 1920, 1080);
    struct Case {
        const char* where;
        QPoint clock;
        bool centred;
    } cases[] = {
        {"in the middle of the second screen", {2000, 500}, true},
        {"at the right edge of the second screen", {3100, 1050}, false},
    };
    // A clock at (3100, 1050) with size 162x36 reaches past the second screen's right and bottom
    // edges (3200, 1080). The dialog then cannot be centred and must be pushed back inside that
    // screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        QWidget owner;
        owner.setGeometry(QRect(c.clock, QSize(162, 36)));
        // The owner is passed as parent, and the dialog is never shown. Its position is already
        // chosen by the constructor.
        OptionsDialog placed(store, screens, TwipsPerPixel{15, 15}, &owner);
        const QRect dialogRect(placed.pos(), placed.size());
        EXPECT_TRUE(second.contains(dialogRect)) << "the dialog leaves the clock's screen";
        if (c.centred) {
            // One pixel of slack allows for rounding when the two centres are compared.
            EXPECT_LE((dialogRect.center() - owner.frameGeometry().center()).manhattanLength(), 1);
        }
    }
}

} // namespace
} // namespace vekta
