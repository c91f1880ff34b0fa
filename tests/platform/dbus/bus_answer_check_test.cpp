#include "platform/dbus/bus_answer_check.h"

#include "private_bus_daemon.h"

#include <QDBusConnection>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace vekta {
namespace {

using namespace std::chrono_literals;

TEST(BusSocketOfTest, ReadsTheSocketOfTheFirstAddress) {
    struct Case {
        const char* address;
        std::optional<BusSocket> socket;
    };
    const Case cases[] = {
        {"unix:path=/run/user/1000/bus", BusSocket{"/run/user/1000/bus", false}},
        {"unix:abstract=/tmp/dbus-AbC,guid=0123", BusSocket{"/tmp/dbus-AbC", true}},
        {"unix:guid=0123,path=/tmp/a%20b%2cc", BusSocket{"/tmp/a b,c", false}},
        {"unix:path=/tmp/first;unix:path=/tmp/second", BusSocket{"/tmp/first", false}},
        // Only the first is what a client tries first.
        {"tcp:host=localhost,port=1234;unix:path=/tmp/second", std::nullopt},
        {"unix:dir=/tmp", std::nullopt},
        {"unix:path=/tmp/broken%2", std::nullopt},
        {"unix:path=", std::nullopt},
        {"autolaunch:", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(busSocketOf(c.address), c.socket) << c.address;
}

// A daemon that answers, the same daemon stopped, and a socket nobody
// listens at: only the stopped daemon is silent, and the check waits for it
// no longer than its deadline.
TEST(BusAnswerCheckTest, OnlyADaemonThatAcceptsAndSaysNothingIsSilent) {
    QTemporaryDir dir;
    test::PrivateBusDaemon bus(dir.path());
    ASSERT_FALSE(bus.address().isEmpty()) << "no address from dbus-daemon";
    const std::string address = bus.address().toStdString();

    EXPECT_EQ(checkBusAnswers(address, 5s), BusAnswer::Answers);

    ASSERT_EQ(::kill(static_cast<pid_t>(bus.pid()), SIGSTOP), 0);
    EXPECT_EQ(checkBusAnswers(address, 50ms), BusAnswer::Silent);
    ::kill(static_cast<pid_t>(bus.pid()), SIGCONT);
    EXPECT_EQ(checkBusAnswers(address, 5s), BusAnswer::Answers) << "after the daemon went on";

    EXPECT_EQ(checkBusAnswers("unix:path=" + dir.filePath("nobody").toStdString(), 5s),
              BusAnswer::Unreachable);
    EXPECT_EQ(checkBusAnswers(kClosedBusAddress, 5s), BusAnswer::Unreachable);
    EXPECT_EQ(checkBusAnswers("tcp:host=localhost,port=1", 5s), BusAnswer::NotChecked);
}

// Qt's client gives up on the closed address at once.
TEST(BusAnswerCheckTest, QtFailsAtOnceOnTheClosedAddress) {
    const QDBusConnection bus = QDBusConnection::connectToBus(
        QString::fromLatin1(kClosedBusAddress), QStringLiteral("closed-address-test"));
    EXPECT_FALSE(bus.isConnected());
    QDBusConnection::disconnectFromBus(QStringLiteral("closed-address-test"));
}

} // namespace
} // namespace vekta
