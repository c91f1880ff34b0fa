// The icon on desktops whose notification area is a StatusNotifierItem host
// on the session bus (KDE Plasma, GNOME with the AppIndicator extension,
// waybar): a host of the tests' own on a private bus, behaving like GNOME's
// extension (shows only items that export a menu) or like KDE's tray (asks
// an item without a menu to show its own). Everything a host can do goes
// through the bus, the way a host does it.

#include "clock_menu.h"
#include "desktop_harness.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>
#include <thread>

namespace vekta::desktop {
namespace {

const QString kHost = QStringLiteral(VEKTA_SNI_HOST);
const QString kSilentNames = QStringLiteral(VEKTA_SILENT_NAMES);
const QString kA11yLauncher = QStringLiteral(VEKTA_A11Y_LAUNCHER);

QString hostLog(const PrivateSessionBus& bus) {
    QFile file(bus.filePath(QStringLiteral("host.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Starts the watcher (with a host unless `host` is "none") and waits until
// it owns its name.
bool startHost(PrivateSessionBus& bus, const QString& host) {
    return bus.ok() &&
           bus.spawn(kHost, {QStringLiteral("serve"), QStringLiteral("--host"), host,
                             bus.filePath(QStringLiteral("host.log"))}) &&
           waitUntil([&] { return hostLog(bus).contains(QStringLiteral("ready")); }, 10s);
}

// The item's menu as the host reads it: one line per entry,
// label|type|toggle-type|toggle-state, indented by depth.
QString menuLayout(PrivateSessionBus& bus) {
    const CommandResult r = bus.run(kHost, {QStringLiteral("layout")});
    return r.ok() ? QString::fromUtf8(r.out)
                  : QStringLiteral("failed: ") + QString::fromUtf8(r.err);
}

bool clickEntry(PrivateSessionBus& bus, const QString& path) {
    const CommandResult r = bus.run(kHost, {QStringLiteral("click"), path});
    if (!r.ok())
        ADD_FAILURE() << "clicking " << path.toStdString() << ": " << r.err.toStdString();
    return r.ok();
}

bool activate(PrivateSessionBus& bus, int count, int gapMs) {
    return bus
        .run(kHost, {QStringLiteral("activate"), QString::number(count), QString::number(gapMs)})
        .ok();
}

// The whole menu with the time chosen and on-top off.
QString expectedLayout(const char* time, const char* date, const char* onTop) {
    return QStringLiteral("VEKTA-Dezez V1.13|standard||\n"
                          "|separator||\n"
                          "Anzeige|standard||\n"
                          "  Uhrzeit|standard|checkmark|%1\n"
                          "  Datum|standard|checkmark|%2\n"
                          "  Sternzeit|standard|checkmark|0\n"
                          "|separator||\n"
                          "Standby-Modus|standard||\n"
                          "|separator||\n"
                          "Immer im Vordergrund|standard|checkmark|%3\n"
                          "Optionen|standard||\n"
                          "|separator||\n"
                          "Beenden|standard||\n")
        .arg(QLatin1String(time), QLatin1String(date), QLatin1String(onTop));
}

LaunchOptions onBus(const PrivateSessionBus& bus) {
    LaunchOptions how;
    how.settingsText = "[Position]\nX=4500\nY=3000\n[Function]\nFunction=1\n";
    how.environment << bus.environmentEntry();
    return how;
}

bool standbyUp(ClockProcess& clock) {
    return !findWindows(clock.pid(), QStringLiteral("^Form5$")).empty();
}

// Closes the standby screen with Shift; true when it was up and closed.
bool closeStandby(ClockProcess& clock) {
    return waitUntil([&] { return standbyUp(clock); }, 5s) &&
           xdotool({QStringLiteral("key"), QStringLiteral("shift")}).ok() &&
           waitUntil([&] { return !standbyUp(clock); }, 5s);
}

// The item as a host draws it: the tip, and the program icon in the sizes
// panels use, each picture whole and not blank.
void expectTipAndPictures(PrivateSessionBus& bus) {
    const CommandResult r = bus.run(kHost, {QStringLiteral("item")});
    ASSERT_TRUE(r.ok()) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("tooltip=VEKTA-Dezez"))) << r.out.toStdString();
    QStringList sizes;
    static const QRegularExpression picture(
        QStringLiteral("^icon (\\d+)x(\\d+) (\\d+) bytes (\\d+) opaque$"));
    for (const QString& line : lines) {
        const auto m = picture.match(line);
        if (!m.hasMatch())
            continue;
        const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
        sizes << m.captured(1) + QLatin1Char('x') + m.captured(2);
        EXPECT_EQ(m.captured(3).toInt(), w * h * 4) << line.toStdString();
        EXPECT_GT(m.captured(4).toInt(), w * h / 4)
            << "a nearly blank picture: " << line.toStdString();
    }
    EXPECT_TRUE(sizes.contains(QStringLiteral("22x22"))) << r.out.toStdString();
}

class StatusNotifierHost : public DesktopTest, public ::testing::WithParamInterface<const char*> {};

// Both kinds of host show the icon with the whole menu, check marks
// included, and every command works through it. The program pops up no
// menu of its own, not even when the host asks for one.
TEST_P(StatusNotifierHost, ShowsTheIconWithItsMenuAndEveryCommandWorksThroughIt) {
    PrivateSessionBus bus;
    ASSERT_TRUE(startHost(bus, QLatin1String(GetParam()))) << "the host did not come up";
    ClockProcess& clock = startClock(onBus(bus));
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no clock window appeared";

    ASSERT_TRUE(waitUntil([&] { return hostLog(bus).contains(QStringLiteral("shown ")); }, 10s))
        << "the host did not show the icon; its log:\n"
        << hostLog(bus).toStdString();
    EXPECT_FALSE(findTrayIcon(programWmClass(), 0ms)) << "the icon went into the X tray as well";
    EXPECT_EQ(menuLayout(bus), expectedLayout("1", "0", "0"));
    expectTipAndPictures(bus);

    ASSERT_TRUE(clickEntry(bus, QStringLiteral("Anzeige/Datum")));
    EXPECT_TRUE(waitUntil(
        [&] {
            return clock.settings()[QStringLiteral("Function")][QStringLiteral("Function")] ==
                   QStringLiteral("2");
        },
        3s))
        << "choosing Datum did not store the date reading";
    EXPECT_EQ(menuLayout(bus), expectedLayout("0", "1", "0"));

    ASSERT_TRUE(clickEntry(bus, QStringLiteral("Immer im Vordergrund")));
    EXPECT_TRUE(waitUntil(
        [&] {
            return windowProperty(*window, QStringLiteral("_NET_WM_STATE"))
                .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
        },
        3s))
        << "the clock did not go on top";
    EXPECT_EQ(menuLayout(bus), expectedLayout("0", "1", "1"));

    // The right button on the clock itself still opens the menu there (before
    // the dialogs open: they stand above the clock, centred over it).
    const QPoint inside = windowGeometry(*window).topLeft() + QPoint(100, 18);
    ASSERT_TRUE(menu::openAt(clock.pid(), inside)) << "no menu on a right click on the clock";
    ASSERT_TRUE(menu::choose(clock.pid(), {QStringLiteral("Escape")}));

    ASSERT_TRUE(clickEntry(bus, QStringLiteral("Optionen")));
    EXPECT_TRUE(findWindow(clock.pid(), QStringLiteral("^Optionen$"), 5s)) << "no options dialog";
    ASSERT_TRUE(clickEntry(bus, QStringLiteral("VEKTA-Dezez V1.13")));
    EXPECT_TRUE(findWindow(clock.pid(), QString::fromUtf8("^Über VEKTA-Dezez\\.\\.\\.$"), 5s))
        << "no about box";

    ASSERT_TRUE(clickEntry(bus, QStringLiteral("Standby-Modus")));
    EXPECT_TRUE(closeStandby(clock)) << "the standby entry opened no standby screen";

    // Hosts that report every left click as "activate": two in quick
    // succession are a double click, one alone does nothing.
    ASSERT_TRUE(activate(bus, 2, 100));
    EXPECT_TRUE(closeStandby(clock)) << "a double activation opened no standby screen";
    ASSERT_TRUE(activate(bus, 1, 0));
    EXPECT_FALSE(waitUntil([&] { return standbyUp(clock); }, 1500ms))
        << "a single activation opened the standby screen";

    // A host that asks for the context menu although one is exported gets
    // no pop-up of the program's own: it would not stand where the host is.
    ASSERT_TRUE(bus.run(kHost, {QStringLiteral("contextmenu")}).ok());
    EXPECT_FALSE(waitUntil([&] { return !popupWindows(clock.pid()).empty(); }, 1500ms))
        << "the program popped up a menu of its own";

    ASSERT_TRUE(clickEntry(bus, QStringLiteral("Beenden")));
    ASSERT_TRUE(clock.waitForExit(5s)) << "Beenden did not end the program";
    EXPECT_EQ(clock.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return hostLog(bus).contains(QStringLiteral("gone ")); }, 5s))
        << "the item did not leave the host";
}

INSTANTIATE_TEST_SUITE_P(Hosts, StatusNotifierHost, ::testing::Values("gnome", "kde"),
                         [](const auto& info) { return std::string(info.param); });

// A panel started after the clock (at log-in, or started again while the
// clock runs) gets the icon with its menu; the X tray holds it until then
// and gets it back when the panel goes.
class StatusNotifierHostLater : public DesktopTest {};

TEST_F(StatusNotifierHostLater, TakesTheIconFromTheXTrayAndGivesItBackWhenItGoes) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    QElapsedTimer sinceStart;
    sinceStart.start();
    ClockProcess& clock = startClock(onBus(bus));
    ASSERT_TRUE(clock.waitForWindow()) << "no clock window appeared";
    EXPECT_TRUE(findTrayIcon(programWmClass(), 10s)) << "no icon in the X tray before the host";

    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::max<qint64>(0, 4000 - sinceStart.elapsed())));
    ASSERT_TRUE(startHost(bus, QStringLiteral("gnome"))) << "the host did not come up";
    ASSERT_TRUE(waitUntil([&] { return hostLog(bus).contains(QStringLiteral("shown ")); }, 10s))
        << "the host that came later did not show the icon; its log:\n"
        << hostLog(bus).toStdString();
    EXPECT_TRUE(waitUntil([&] { return !findTrayIcon(programWmClass(), 0ms); }, 5s))
        << "the icon stayed in the X tray as well";
    EXPECT_EQ(menuLayout(bus), expectedLayout("1", "0", "0"));
    expectTipAndPictures(bus);
    ASSERT_TRUE(clickEntry(bus, QStringLiteral("Anzeige/Datum")));
    EXPECT_TRUE(waitUntil([&] { return menuLayout(bus) == expectedLayout("0", "1", "0"); }, 3s))
        << "choosing Datum did not move the check mark: " << menuLayout(bus).toStdString();
    ASSERT_TRUE(activate(bus, 2, 100));
    EXPECT_TRUE(closeStandby(clock)) << "a double activation opened no standby screen";

    bus.endHelpers();
    EXPECT_TRUE(findTrayIcon(programWmClass(), 10s))
        << "the icon did not come back to the X tray after the host went";
    ASSERT_TRUE(clock.terminate());
    EXPECT_EQ(clock.exitCode(), 0);
}

// True once a helper has written "ready" into `log`.
bool waitForReady(const QString& log) {
    return waitUntil(
        [&] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("ready");
        },
        10s);
}

class SessionBusAtStart : public DesktopTest {
  protected:
    void expectNeitherWindowNorSigtermHeldUp(const PrivateSessionBus& bus);
};

// Starts the clock on `bus` and sends SIGTERM 3 s in: neither the window
// nor the end may wait for what the bus does.
void SessionBusAtStart::expectNeitherWindowNorSigtermHeldUp(const PrivateSessionBus& bus) {
    QElapsedTimer clock;
    clock.start();
    ClockProcess& program = startClock(onBus(bus));
    // Measured with the harness's polling (xdotool, 15-20 ms a look) on a
    // shared machine: generous bounds; the figures go to the log.
    const bool window = program.waitForWindow(3s).has_value();
    const qint64 windowAfter = window ? clock.elapsed() : -1;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::max<qint64>(0, 3000 - clock.elapsed())));
    QElapsedTimer term;
    term.start();
    const bool ended = program.signalAndWait(SIGTERM, 60s);
    const qint64 termTook = term.elapsed();
    std::printf("window up %lld ms after the start (-1: not within 3 s); SIGTERM 3 s in "
                "served in %lld ms\n",
                static_cast<long long>(windowAfter), static_cast<long long>(termTook));
    EXPECT_TRUE(window) << "the window waited for the bus";
    ASSERT_TRUE(ended) << "SIGTERM did not end the program";
    EXPECT_LT(termTook, 1000) << "SIGTERM waited for the bus";
    EXPECT_EQ(program.exitCode(), 0);
}

// A service the program asks at start that holds its name on the session
// bus and never answers, as a hung one does (the tray's watcher; the
// accessibility bus's launcher, which Qt asks), holds up neither the window
// nor the end at SIGTERM.
class SilentSessionBus : public SessionBusAtStart,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(SilentSessionBus, HoldsUpNeitherTheWindowNorSigterm) {
    PrivateSessionBus bus;
    const QString log = bus.filePath(QStringLiteral("silent.log"));
    ASSERT_TRUE(bus.ok() && bus.spawn(kSilentNames, {log, QLatin1String(GetParam())}));
    ASSERT_TRUE(waitForReady(log));
    expectNeitherWindowNorSigtermHeldUp(bus);
}

INSTANTIATE_TEST_SUITE_P(Services, SilentSessionBus,
                         ::testing::Values("org.kde.StatusNotifierWatcher", "org.a11y.Bus"),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "TrayWatcher"
                                                                : "AccessibilityBus");
                         });

// The bus daemon itself hung: it accepts every connection and answers
// nothing. The clock goes on without the bus, and says so, with its icon in
// the X tray.
class FrozenSessionBus : public SessionBusAtStart {};

TEST_F(FrozenSessionBus, HoldsUpNeitherTheWindowNorSigterm) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    bus.freeze();
    expectNeitherWindowNorSigtermHeldUp(bus);
}

// A screen reader is said to run, and the accessibility bus the launcher
// names has hung.
TEST_F(FrozenSessionBus, AFrozenAccessibilityBusHoldsUpNeitherTheWindowNorSigterm) {
    PrivateSessionBus bus;
    PrivateSessionBus accessibilityBus;
    ASSERT_TRUE(bus.ok() && accessibilityBus.ok());
    accessibilityBus.freeze();
    const QString log = bus.filePath(QStringLiteral("launcher.log"));
    ASSERT_TRUE(bus.spawn(kA11yLauncher, {log, accessibilityBus.address()}));
    ASSERT_TRUE(waitForReady(log));
    expectNeitherWindowNorSigtermHeldUp(bus);
}

TEST_F(FrozenSessionBus, TheIconGoesIntoTheXTray) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    bus.freeze();
    ClockProcess& clock = startClock(onBus(bus));
    ASSERT_TRUE(clock.waitForWindow()) << "no clock window appeared";
    EXPECT_TRUE(findTrayIcon(programWmClass(), 10s)) << "no icon in the X tray";
    EXPECT_TRUE(clock.outputLines().contains(
        QStringLiteral("vekta-dezez: the session bus does not answer; going on without it")))
        << "output: " << clock.output().toStdString();
}

// A watcher on the bus with no host registered shows nothing: without an X
// tray either, the program says it has no notification area.
class NoTrayStatusNotifier : public DesktopTest {};

TEST_F(NoTrayStatusNotifier, WatcherWithoutAHostCountsAsNoNotificationArea) {
    PrivateSessionBus bus;
    ASSERT_TRUE(startHost(bus, QStringLiteral("none"))) << "the watcher did not come up";
    ClockProcess& clock = startClock(onBus(bus));
    ASSERT_TRUE(clock.waitForWindow()) << "no clock window appeared";
    EXPECT_TRUE(waitUntil(
        [&] {
            return clock.outputLines().contains(QStringLiteral(
                "vekta-dezez: no notification area; right-click the clock for its menu"));
        },
        5s))
        << "output: " << clock.output().toStdString();
}

} // namespace
} // namespace vekta::desktop
