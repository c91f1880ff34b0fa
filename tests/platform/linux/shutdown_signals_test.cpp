#include "platform/linux/shutdown_signals.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace vekta {
namespace {

// A signal that comes before the event loop runs is seen as waiting (so
// that a wait at the start can end early), stays in the pipe for the event
// loop, and is handed on there once.
TEST(ShutdownSignalsTest, ASignalWaitsForTheEventLoopAndCanBeSeenBeforeIt) {
    ShutdownSignals stop;
    std::vector<int> requested;
    QObject::connect(&stop, &ShutdownSignals::shutdownRequested,
                     [&](int number) { requested.push_back(number); });
    EXPECT_FALSE(stop.signalWaiting());

    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(stop.signalWaiting());
    EXPECT_TRUE(stop.signalWaiting()) << "looking took the signal away";
    EXPECT_TRUE(requested.empty());

    for (int i = 0; i < 50 && requested.empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(requested, std::vector<int>{SIGTERM});
    EXPECT_FALSE(stop.signalWaiting());
}

} // namespace
} // namespace vekta
