// The clock under a window manager that places windows itself and ignores
// the program's own moves, as tiling window managers and Wayland compositors
// (sway through XWayland) do: placing-wm of the tests' own, in the session
// without a window manager. The clock is dragged through the window
// manager's own drag and stores the place it really has.

#include "desktop_harness.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace vekta::desktop {
namespace {

const QPoint kPlaced(500, 400); // where placing-wm maps every window
const QPoint kOnPanel(50, 18);  // a drag handle, in window pixels

class NoWmPlacing : public DesktopTest {
  protected:
    void SetUp() override {
        m_wm.setProgram(QStringLiteral(VEKTA_PLACING_WM));
        m_wm.setArguments({QString::number(kPlaced.x()), QString::number(kPlaced.y())});
        m_wm.setProcessChannelMode(QProcess::ForwardedChannels);
        m_wm.start();
        ASSERT_TRUE(m_wm.waitForStarted(5000));
        ASSERT_TRUE(waitUntil(
            [] {
                return runCommand(QStringLiteral("xprop"),
                                  {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTED")})
                    .out.contains("_NET_WM_MOVERESIZE");
            },
            5s))
            << "placing-wm did not come up";
    }
    void TearDown() override {
        DesktopTest::TearDown();
        m_wm.kill();
        m_wm.waitForFinished(5000);
    }

  private:
    QProcess m_wm;
};

TEST_F(NoWmPlacing, DragGoesThroughTheWindowManagerAndTheRealPlaceIsStored) {
    LaunchOptions how;
    how.settingsText = "[Position]\nX=4500\nY=3000\n"; // asks for 300, 200
    ClockProcess& clock = startClock(how);
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no clock window appeared";
    ASSERT_TRUE(waitUntil([&] { return windowGeometry(*window).topLeft() == kPlaced; }, 3s))
        << "placing-wm did not place the clock";

    // The first drag finds the own moves ignored and hands over on the way:
    // the window moves, if not by the whole travel.
    QPoint from = kPlaced + kOnPanel;
    ASSERT_TRUE(dragPointer(from, from + QPoint(200, 100), 20).ok());
    ASSERT_TRUE(waitUntil([&] { return windowGeometry(*window).x() > kPlaced.x(); }, 3s))
        << "the first drag did not move the clock at all";
    const QPoint afterFirst = windowGeometry(*window).topLeft();

    // From then on the window manager takes every drag from its start: the
    // window follows the pointer's travel exactly.
    from = afterFirst + kOnPanel;
    ASSERT_TRUE(dragPointer(from, from + QPoint(40, 30)).ok());
    EXPECT_TRUE(waitUntil(
        [&] { return windowGeometry(*window).topLeft() == afterFirst + QPoint(40, 30); }, 3s))
        << "the second drag did not move the clock by 40, 30 from " << afterFirst.x() << ","
        << afterFirst.y() << "; it stands at " << windowGeometry(*window).x() << ","
        << windowGeometry(*window).y();
    const QPoint real = windowGeometry(*window).topLeft();

    ASSERT_TRUE(clock.terminate());
    EXPECT_EQ(clock.settings()[QStringLiteral("Position")][QStringLiteral("X")],
              QString::number(real.x() * 15));
    EXPECT_EQ(clock.settings()[QStringLiteral("Position")][QStringLiteral("Y")],
              QString::number(real.y() * 15));
}

// Without a drag: the place the window manager chose is stored, not the one
// the program asked for.
TEST_F(NoWmPlacing, PlaceChosenByTheWindowManagerIsStored) {
    LaunchOptions how;
    how.settingsText = "[Position]\nX=4500\nY=3000\n";
    ClockProcess& clock = startClock(how);
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no clock window appeared";
    ASSERT_TRUE(waitUntil([&] { return windowGeometry(*window).topLeft() == kPlaced; }, 3s));
    ASSERT_TRUE(clock.terminate());
    EXPECT_EQ(clock.settings()[QStringLiteral("Position")][QStringLiteral("X")],
              QStringLiteral("7500"));
    EXPECT_EQ(clock.settings()[QStringLiteral("Position")][QStringLiteral("Y")],
              QStringLiteral("6000"));
}

} // namespace
} // namespace vekta::desktop
