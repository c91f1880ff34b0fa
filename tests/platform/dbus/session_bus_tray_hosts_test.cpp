#include "platform/dbus/session_bus_tray_hosts.h"
#include "platform/dbus/status_notifier_item.h"

#include "private_bus_daemon.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace vekta {
namespace {

using namespace std::chrono_literals;

// A dbus-daemon of the test's own, with tray watchers of the desktop tests
// on it (a host like GNOME's, a watcher without a host, a watcher that
// never answers); the hosts watch connects by address.
class SessionBusTrayHostsTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::optional<test::PrivateBusDaemon> bus;
    std::unique_ptr<QProcess> helper;
    QString address;
    std::vector<bool> answers;
    int logs = 0;

    void SetUp() override {
        bus.emplace(dir.path());
        address = bus->address();
        ASSERT_FALSE(address.isEmpty()) << "no address from dbus-daemon";
    }
    void TearDown() override {
        endHelper();
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("tray-hosts-test"));
    }
    QDBusConnection connection() {
        return QDBusConnection::connectToBus(address, QStringLiteral("tray-hosts-test"));
    }

    // Starts one of the tools, which writes "ready" into its log once its
    // names are owned.
    void startHelper(const QString& program, QStringList arguments) {
        endHelper();
        const QString log = dir.filePath(QStringLiteral("helper%1.log").arg(++logs));
        for (QString& a : arguments)
            if (a == QLatin1String("LOG"))
                a = log;
        helper = std::make_unique<QProcess>();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        helper->setProcessEnvironment(env);
        helper->start(program, arguments);
        ASSERT_TRUE(helper->waitForStarted(5000));
        QElapsedTimer waited;
        waited.start();
        auto ready = [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("ready");
        };
        while (!ready() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(ready()) << program.toStdString() << " did not come up";
    }
    void startHost(const char* kind) {
        startHelper(QStringLiteral(VEKTA_SNI_HOST),
                    {QStringLiteral("serve"), QStringLiteral("--host"), QLatin1String(kind),
                     QStringLiteral("LOG")});
    }
    void endHelper() {
        if (!helper)
            return;
        helper->terminate();
        if (!helper->waitForFinished(3000))
            helper->kill();
        helper->waitForFinished(3000);
        helper.reset();
    }

    // Runs the event loop until there are `count` answers or `ms` passed;
    // returns the longest the loop went without turning.
    qint64 runUntil(std::size_t count, int ms) {
        QElapsedTimer waited, turn;
        waited.start();
        turn.start();
        qint64 longest = 0;
        while (answers.size() < count && waited.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            longest = std::max(longest, turn.restart());
        }
        return longest;
    }
};

// The answer follows the watcher and its hosts: none, a watcher without a
// host (no change to tell), one with a host, and its end.
TEST_F(SessionBusTrayHostsTest, FollowsTheWatcherAndItsHosts) {
    SessionBusTrayHosts hosts(connection(), 500ms, 300ms);
    hosts.watch([this](bool there) { answers.push_back(there); });
    runUntil(1, 5000);
    ASSERT_EQ(answers, std::vector<bool>{false}) << "no watcher on the bus";

    startHost("none");
    runUntil(2, 1000);
    EXPECT_EQ(answers, std::vector<bool>{false}) << "a watcher without a host is no host";
    endHelper();

    startHost("gnome");
    runUntil(2, 5000);
    EXPECT_EQ(answers, (std::vector<bool>{false, true})) << "a host that came later";
    endHelper();
    runUntil(3, 5000);
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false})) << "the host went";
    hosts.stop();
}

// A watcher that holds its name and never answers leaves the answer open;
// neither watch() nor the event loop waits for it. When it is gone and a
// host comes, the answers come.
TEST_F(SessionBusTrayHostsTest, ASilentWatcherHoldsUpNothing) {
    startHelper(QStringLiteral(VEKTA_SILENT_NAMES),
                {QStringLiteral("LOG"), QStringLiteral("org.kde.StatusNotifierWatcher")});
    SessionBusTrayHosts hosts(connection(), 200ms, 300ms);
    QElapsedTimer call;
    call.start();
    hosts.watch([this](bool there) { answers.push_back(there); });
    EXPECT_LT(call.elapsed(), 100) << "watch() waited for the bus";
    const qint64 longestStall = runUntil(1, 1500);
    EXPECT_TRUE(answers.empty()) << "an answer without the watcher's";
    EXPECT_LT(longestStall, 100) << "the event loop waited for the silent watcher";

    endHelper();
    runUntil(1, 5000);
    EXPECT_EQ(answers, std::vector<bool>{false}) << "the silent watcher went";
    startHost("gnome");
    runUntil(2, 5000);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    hosts.stop();
}

} // namespace
} // namespace vekta

namespace vekta {
namespace {

// The item on the same private bus, under a host like GNOME's.
using StatusNotifierItemTest = SessionBusTrayHostsTest;

// Qt's own tray item names itself as the item does, counting from 1: a
// name someone else holds is passed over, never registered as the item's.
TEST_F(StatusNotifierItemTest, ANameSomeoneElseHoldsIsPassedOver) {
    startHost("gnome");
    QDBusConnection squatter =
        QDBusConnection::connectToBus(address, QStringLiteral("tray-item-squatter"));
    const QString name = QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(getpid());
    for (const char* serial : {"1", "101"})
        ASSERT_TRUE(squatter.registerService(name + QLatin1String(serial)));

    StatusNotifierItem item(connection());
    QPixmap picture(22, 22);
    picture.fill(Qt::cyan);
    QMenu menu;
    menu.addAction(QStringLiteral("Beenden"));
    ASSERT_TRUE(
        item.add(QIcon(picture), QStringLiteral("VEKTA-Dezez"), menu, [](TrayEvent, QPoint) {}));

    QFile log(dir.filePath(QStringLiteral("helper%1.log").arg(logs)));
    QByteArray shown;
    QElapsedTimer waited;
    waited.start();
    while (!shown.contains("shown") && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (log.open(QIODevice::ReadOnly)) {
            shown = log.readAll();
            log.close();
        }
    }
    EXPECT_TRUE(shown.contains((QStringLiteral("shown ") + name + QStringLiteral("102")).toUtf8()))
        << shown.toStdString();
    item.remove();
    QDBusConnection::disconnectFromBus(QStringLiteral("tray-item-squatter"));
}

} // namespace
} // namespace vekta
