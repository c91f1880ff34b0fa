#include "platform/dbus/bus_idle_time_activity.h"

#include "private_bus_daemon.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vekta {
namespace {

// A dbus-daemon of the test's own, with a fake idle-time service on it
// whose idle time the test sets; the program's side connects by address.
class BusIdleTimeActivityTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::optional<test::PrivateBusDaemon> bus;
    QProcess service;
    QString address;
    // The monotonic clock the source reads.
    struct SetClock : SteadyClock {
        std::int64_t ms = 100'000;
        std::int64_t steadyMs() const override { return ms; }
    } clock;
    std::int64_t& now = clock.ms;

    void SetUp() override {
        bus.emplace(dir.path());
        address = bus->address();
        ASSERT_FALSE(address.isEmpty()) << "no address from dbus-daemon";
    }
    void TearDown() override {
        service.terminate();
        if (!service.waitForFinished(3000))
            service.kill();
        service.waitForFinished(3000);
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("idle-test"));
    }

    // Replaced whole, so the service never reads a half-written file.
    void setIdle(std::int64_t ms) {
        QSaveFile f(dir.filePath(QStringLiteral("idle")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(qlonglong(ms)));
        ASSERT_TRUE(f.commit());
    }
    void serve(const char* kind) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        service.setProcessEnvironment(env);
        service.start(QStringLiteral(VEKTA_FAKE_IDLE_MONITOR),
                      {QLatin1String(kind), dir.filePath(QStringLiteral("idle"))});
        ASSERT_TRUE(service.waitForStarted(5000));
        QElapsedTimer waited;
        waited.start();
        while (!service.canReadLine() && waited.elapsed() < 5000)
            service.waitForReadyRead(100);
        ASSERT_EQ(service.readLine().trimmed(), QByteArray("ready"));
    }
    QDBusConnection connection() {
        return QDBusConnection::connectToBus(address, QStringLiteral("idle-test"));
    }
    // Runs the event loop until `inputs` has `count` entries or `ms` passed.
    static void waitFor(const std::vector<std::int64_t>& inputs, std::size_t count, int ms) {
        QElapsedTimer waited;
        waited.start();
        while (inputs.size() < count && waited.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

// Runs the event loop until `done` or `ms` passed.
template <typename Done> void waitUntil(Done done, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// GNOME's idle monitor tells by its watches, and nothing is asked in
// between: going idle tells the last input (a second before the notice),
// input resumed is told at once, and meanwhile input goes on.
TEST_F(BusIdleTimeActivityTest, GnomesWatchesTellTheInputWithoutQuestions) {
    now = 100'000;
    setIdle(4'000);
    serve("mutter");
    std::vector<std::int64_t> inputs;
    BusIdleTimeActivity source(clock, connection());
    std::optional<bool> answered;
    source.onAnswer([&](bool a) { answered = a; });
    ASSERT_TRUE(source.watch([&](std::int64_t at) { inputs.push_back(at); }));
    EXPECT_FALSE(answered.has_value()) << "the start waited for the bus";
    waitUntil([&] { return answered.has_value(); }, 3'000);
    EXPECT_EQ(answered, true);
    waitFor(inputs, 1, 3'000);
    EXPECT_EQ(inputs, std::vector<std::int64_t>{99'000}) << "idle at once: the last input";
    EXPECT_FALSE(source.inputGoingOn());

    setIdle(5'000); // still
    waitFor(inputs, 2, 1'000);
    EXPECT_EQ(inputs.size(), 1u) << "a still session told of new input";

    now = 110'000;
    setIdle(100); // input
    waitFor(inputs, 2, 3'000);
    EXPECT_EQ(inputs, (std::vector<std::int64_t>{99'000, 110'000}));
    EXPECT_TRUE(source.inputGoingOn());

    now = 115'000;
    setIdle(1'200); // idle for a second again
    waitFor(inputs, 3, 3'000);
    EXPECT_EQ(inputs, (std::vector<std::int64_t>{99'000, 110'000, 114'000}));
    EXPECT_FALSE(source.inputGoingOn());
}

// A session idle since before the clock started: the idle watch fires at
// once, and its notice may come before the reply that names the watch.
// It is heard all the same.
TEST_F(BusIdleTimeActivityTest, AWatchThatFiresBeforeItsNameComesIsHeard) {
    now = 100'000;
    setIdle(60'000);
    serve("mutter-early");
    std::vector<std::int64_t> inputs;
    BusIdleTimeActivity source(clock, connection());
    ASSERT_TRUE(source.watch([&](std::int64_t at) { inputs.push_back(at); }));
    waitFor(inputs, 1, 3'000);
    EXPECT_EQ(inputs, std::vector<std::int64_t>{99'000}) << "the early notice was lost";

    now = 110'000;
    setIdle(100); // input
    waitFor(inputs, 2, 3'000);
    EXPECT_EQ(inputs, (std::vector<std::int64_t>{99'000, 110'000}));
}

// Where only org.freedesktop.ScreenSaver answers, the idle time is asked:
// the first answer tells the last input, a still session tells nothing
// more, and new input is told with the time it happened.
TEST_F(BusIdleTimeActivityTest, TheScreenSaversIdleTimeRevealsTheSessionsInput) {
    now = 100'000;
    setIdle(4'000);
    serve("screensaver");
    std::vector<std::int64_t> inputs;
    BusIdleTimeActivity source(clock, connection());
    ASSERT_TRUE(source.watch([&](std::int64_t at) { inputs.push_back(at); }));
    waitFor(inputs, 1, 3'000);
    EXPECT_EQ(inputs, std::vector<std::int64_t>{96'000});

    now += 1'000;
    setIdle(5'000); // still, over at least one question a second
    waitFor(inputs, 2, 1'500);
    EXPECT_EQ(inputs.size(), 1u) << "a still session told of new input";

    now += 1'000;
    setIdle(250); // input a quarter of a second ago
    waitFor(inputs, 2, 3'000);
    EXPECT_EQ(inputs, (std::vector<std::int64_t>{96'000, 101'750}));
}

TEST_F(BusIdleTimeActivityTest, WithoutAServiceItSaysItSeesNothing) {
    BusIdleTimeActivity source(clock, connection());
    std::optional<bool> answered;
    source.onAnswer([&](bool a) { answered = a; });
    EXPECT_TRUE(source.watch([](std::int64_t) {})) << "told only by the answer";
    waitUntil([&] { return answered.has_value(); }, 5'000);
    EXPECT_EQ(answered, false);
    BusIdleTimeActivity noBus(
        clock, QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                             QStringLiteral("no-bus")));
    EXPECT_FALSE(noBus.watch([](std::int64_t) {}));
}

} // namespace
} // namespace vekta
