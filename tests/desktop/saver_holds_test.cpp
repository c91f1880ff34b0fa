// The screen saver is held off through every desktop service on the session
// bus that answers, while the standby screen is up, and each hold is given
// back when it closes. The services are fakes of the tests' own on a
// private bus, which log every call.

#include "clock_menu.h"
#include "desktop_harness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace vekta::desktop {
namespace {

const QString kServices = QStringLiteral(VEKTA_FAKE_SAVER_SERVICES);

QStringList serviceLog(const PrivateSessionBus& bus) {
    QFile file(bus.filePath(QStringLiteral("services.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The lines of the log that start with `prefix`.
QStringList linesStarting(const PrivateSessionBus& bus, const QString& prefix) {
    return serviceLog(bus).filter(QRegularExpression(QLatin1Char('^') + prefix));
}

// What each service must have seen for one showing, once it closed: the
// hold with the idle flag where there is one, and its release by the same
// cookie or request object.
void expectHeldAndReleased(const PrivateSessionBus& bus) {
    const QStringList log = serviceLog(bus);
    const auto token = [&](const QString& pattern) {
        const auto m = QRegularExpression(pattern).match(log.join(QLatin1Char('\n')));
        return m.hasMatch() ? m.captured(1) : QString();
    };
    const QString cookie = token(QStringLiteral("screensaver inhibit (\\d+)"));
    const QString handle = token(QStringLiteral("portal inhibit 8 (\\S+)"));
    const QString gnome = token(QStringLiteral("gnome inhibit 8 (\\d+)"));
    ASSERT_FALSE(cookie.isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(handle.isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(gnome.isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("screensaver uninhibit ") + cookie));
    EXPECT_TRUE(log.contains(QStringLiteral("portal close ") + handle));
    EXPECT_TRUE(log.contains(QStringLiteral("gnome uninhibit ") + gnome));
}

class SaverHolds : public DesktopTest {
  protected:
    // Starts the fakes (answering after `delayMs`) and the clock on their bus.
    ClockProcess* start(PrivateSessionBus& bus, int delayMs) {
        const QStringList arguments{QStringLiteral("--delay-ms"),
                                    QString::number(delayMs),
                                    bus.filePath(QStringLiteral("services.log")),
                                    QStringLiteral("screensaver"),
                                    QStringLiteral("portal"),
                                    QStringLiteral("gnome")};
        if (!bus.ok() || !bus.spawn(kServices, arguments) ||
            !waitUntil([&] { return serviceLog(bus).contains(QStringLiteral("ready")); }, 10s)) {
            ADD_FAILURE() << "the fake services did not come up";
            return nullptr;
        }
        LaunchOptions how;
        how.settingsText = "[Position]\nX=4500\nY=3000\n";
        how.environment << bus.environmentEntry();
        ClockProcess& clock = startClock(how);
        const auto window = clock.waitForWindow();
        if (!window) {
            ADD_FAILURE() << "no clock window appeared";
            return nullptr;
        }
        m_inside = windowGeometry(*window).topLeft() + QPoint(100, 18);
        return &clock;
    }

    // "Standby-Modus" from the menu on the clock.
    bool openStandby(ClockProcess& clock) {
        return menu::openAt(clock.pid(), m_inside) &&
               menu::choose(clock.pid(), {"Down", "Down", "Down", "Return"}) &&
               findWindow(clock.pid(), QStringLiteral("^Form5$"), 5s).has_value();
    }
    bool closeStandby(ClockProcess& clock) {
        return xdotool({QStringLiteral("key"), QStringLiteral("shift")}).ok() &&
               waitUntil(
                   [&] { return findWindows(clock.pid(), QStringLiteral("^Form5$")).empty(); }, 5s);
    }

  private:
    QPoint m_inside;
};

TEST_F(SaverHolds, EveryServiceHoldsWhileTheScreenIsUpAndIsReleasedWhenItCloses) {
    PrivateSessionBus bus;
    ClockProcess* clock = start(bus, 0);
    ASSERT_TRUE(clock);

    ASSERT_TRUE(openStandby(*clock)) << "no standby screen";
    EXPECT_TRUE(waitUntil(
        [&] { return linesStarting(bus, QStringLiteral("\\w+ inhibit")).size() == 3; }, 3s))
        << serviceLog(bus).join(QLatin1Char('\n')).toStdString();
    // Held for as long as the screen is up.
    EXPECT_FALSE(waitUntil(
        [&] { return !linesStarting(bus, QStringLiteral("\\w+ (uninhibit|close)")).empty(); }, 1s))
        << "a hold was given back while the screen was up";

    ASSERT_TRUE(closeStandby(*clock)) << "Shift did not close the standby screen";
    EXPECT_TRUE(waitUntil(
        [&] { return linesStarting(bus, QStringLiteral("\\w+ (uninhibit|close)")).size() == 3; },
        3s));
    expectHeldAndReleased(bus);
    EXPECT_TRUE(clock->terminate());
    EXPECT_EQ(clock->output(), QString()) << "where services hold the saver, nothing is said";
}

// The screen closes before the services have answered: each hold is given
// back as soon as its answer comes.
TEST_F(SaverHolds, HoldsAnsweredAfterTheScreenClosedAreGivenBackAtOnce) {
    PrivateSessionBus bus;
    ClockProcess* clock = start(bus, 1500);
    ASSERT_TRUE(clock);

    ASSERT_TRUE(openStandby(*clock)) << "no standby screen";
    ASSERT_TRUE(closeStandby(*clock)) << "Shift did not close the standby screen";
    EXPECT_TRUE(linesStarting(bus, QStringLiteral("\\w+ inhibit")).isEmpty())
        << "the fakes answered before their delay";
    EXPECT_TRUE(waitUntil(
        [&] { return linesStarting(bus, QStringLiteral("\\w+ (uninhibit|close)")).size() == 3; },
        5s))
        << serviceLog(bus).join(QLatin1Char('\n')).toStdString();
    expectHeldAndReleased(bus);
}

} // namespace
} // namespace vekta::desktop
