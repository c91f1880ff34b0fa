/*
 * Tests for the about box at 15 twips per pixel on fake screens, covering its texts, geometry,
 * closing, title-bar drag and accessibility. The box deletes itself when it closes. The guarded
 * pointer therefore turns null once deferred deletes run, which closed() relies on, and TearDown
 * deletes any box still open.
 */
#include "about/about_box.h"

#include "version.h"

#include "fakes/fake_screen_metrics.h"
#include "widgets/focus_ring_pixels.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vekta {
namespace {

class FrmAboutTest : public ::testing::Test {
  protected:
    test::FakeScreenMetrics screens;
    QPointer<AboutBox> box;

    // Deleting a null guarded pointer does nothing, so a box that has already closed is not
    // deleted again.
    void TearDown() override { delete box; }

    AboutBox& open() {
        box = new AboutBox(screens, TwipsPerPixel{15, 15});
        box->show();
        return *box;
    }
    template <class T> T* control(const char* name) const {
        T* c = box->findChild<T*>(QLatin1String(name));
        // A missing control is reported by the name it was looked up by.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    bool closed() {
        // Closing only posts the deletion. Sending the posted deferred deletes runs it now, so the
        // pointer is null exactly when the box has closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return box.isNull();
    }
};

TEST_F(FrmAboutTest, ShowsTheVersionLineAndTheBlueTitle) {
    open();
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Über VEKTA-Dezez..."));
    EXPECT_EQ(box->size(), QSize(312, 290));
    EXPECT_EQ(control<QLabel>("lblVersion")->text(), QStringLiteral("Version 1.13 (1.013.0118)"));
    EXPECT_EQ(control<QLabel>("Label1")->palette().color(QPalette::Window),
              QColor(0x00, 0x70, 0xDF));
    EXPECT_EQ(control<QWidget>("cmdOK")->geometry(), QRect(224, 216, 76, 24));
    EXPECT_EQ(control<QWidget>("lblTitle")->geometry(), QRect(48, 56, 259, 24));
    EXPECT_EQ(box->focusWidget(), control<QWidget>("cmdOK"));
}

TEST_F(FrmAboutTest, WrappedTextsShowAllTheirLinesOnTheirSideOfTheRule) {
    open();
    // The rule is 200 px from the top. Whatever font stands in for the design's,
    // no line of the description or the disclaimer is cut off.
    const std::tuple<const char*, int, int> labels[] = {{"lblDescription", 115, 198},
                                                        {"lblDisclaimer", 202, 289}};
    for (const auto& [name, top, bottom] : labels) {
        auto* label = control<QLabel>(name);
        // heightForWidth at the label's own width is the height its wrapped text needs. A label at
        // least that tall cuts off no line.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
        EXPECT_GE(label->y(), top) << name;
        EXPECT_LE(label->geometry().bottom(), bottom) << name;
    }
    EXPECT_EQ(control<QWidget>("lblDisclaimer")->x(), 17);
    EXPECT_EQ(control<QWidget>("lblDisclaimer")->width(), 287);
}

TEST_F(FrmAboutTest, EachDisclaimerItemBeginsALine) {
    open();
    // Each disclaimer item must be a line of its own, in this order.
    const QStringList lines = control<QLabel>("lblDisclaimer")->text().split(QLatin1Char('\n'));
    const QStringList expected{
        QStringLiteral("VEKTA-Dezez"),          QStringLiteral("Bitte melden sie alle Bugs an:"),
        QString::fromUtf8(build::kAboutAuthor), QString::fromUtf8(build::kAboutContact),
        QString::fromUtf8(build::kAboutWeb),    QStringLiteral("FREEWARE!")};
    EXPECT_EQ(lines, expected);
}

TEST_F(FrmAboutTest, OnlyOkAndTheCloseCommandCloseIt) {
    open();
    // Escape on the box and Return on the description label must leave it open.
    QTest::keyClick(box, Qt::Key_Escape);
    QTest::keyClick(control<QWidget>("lblDescription"), Qt::Key_Return);
    EXPECT_FALSE(closed());
    QTest::keyClick(control<QWidget>("cmdOK"), Qt::Key_Return);
    EXPECT_TRUE(closed());

    // Each open() assigns a new box to the guarded pointer.
    open();
    QTest::mouseClick(control<QPushButton>("cmdOK"), Qt::LeftButton);
    EXPECT_TRUE(closed());
    open();
    box->close();
    EXPECT_TRUE(closed());
}

TEST_F(FrmAboutTest, DraggingTheTitleTextMovesTheBoxByThePointersTravel) {
    open();
    box->move(300, 200);
    for (const char* handle : {"Label1", "Picture1", "Picture2"}) {
        QWidget* h = control<QWidget>(handle);
        const QPoint start = box->pos();
        // The grabbed point is kept in global coordinates. Each move is mapped back into the
        // handle's current local coordinates, because the handle moves along with the box.
        const QPoint grabbed = h->mapToGlobal(QPoint(5, 5));
        QTest::mousePress(h, Qt::LeftButton, {}, QPoint(5, 5));
        // The pointer travels on the screen; each move is reported relative to
        // the handle where it is by then.
        for (const QPoint travel : {QPoint(20, -5), QPoint(-20, 35)}) {
            QTest::mouseMove(h, h->mapFromGlobal(grabbed + travel));
            // Each travel is measured from the press, not added to the one before. The second
            // case, (-20,35), is therefore compared with the starting position.
            EXPECT_EQ(box->pos(), start + travel) << handle;
            // The grabbed point of the handle stays under the pointer after each move.
            EXPECT_EQ(h->mapToGlobal(QPoint(5, 5)), grabbed + travel) << handle;
        }
        QTest::mouseRelease(h, Qt::LeftButton, {}, h->mapFromGlobal(grabbed));
    }
    const QPoint before = box->pos();
    QWidget* title = control<QWidget>("Label1");
    // A middle-button press followed by a move starts no drag, so the box stays where it was.
    QTest::mousePress(title, Qt::MiddleButton, {}, QPoint(5, 5));
    QTest::mouseMove(title, QPoint(50, 50));
    QTest::mouseRelease(title, Qt::MiddleButton, {}, QPoint(50, 50));
    EXPECT_EQ(box->pos(), before);
}

// A screen reader meets a dialog with a name of its own (the window title
// stays), and the focused OK button carries a ring that stands out on black.
TEST_F(FrmAboutTest, IsANamedDialogAndShowsTheFocusPlainly) {
    open();
    ASSERT_TRUE(test::activate(box));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Dialog);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("VEKTA-Dezez Info"));
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Über VEKTA-Dezez..."));
    // Every child interface must carry a name. An unnamed one is reported by its object name.
    for (int i = 0; i < iface->childCount(); ++i)
        EXPECT_FALSE(iface->child(i)->text(QAccessible::Name).isEmpty())
            << "unnamed " << iface->child(i)->object()->objectName().toStdString();
    EXPECT_GE(test::ringShareAround(control<QWidget>("cmdOK")), 0.9);
}

} // namespace
} // namespace vekta
