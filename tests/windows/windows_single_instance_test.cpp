/*
 * Tests WindowsSingleInstance. The instance name must carry the user's SID. A second instance with
 * the same key must hand over, and the first must then emit activationRequested. Different keys,
 * or a first instance that has already ended, must not block a start. pipeServerIsCurrentUser must
 * accept this user's pipe and reject a null handle.
 */
#include "platform/windows/windows_single_instance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vekta {
namespace {

// The process id in the key keeps concurrent runs of these tests from finding each other's
// instances.
QString uniqueKey(const char* name) {
    return QStringLiteral("test-%1-%2").arg(GetCurrentProcessId()).arg(QLatin1String(name));
}

TEST(WindowsSingleInstance, TheNamesCarryTheUsersSid) {
    const QString sid = currentUserSid();
    EXPECT_TRUE(sid.startsWith(QStringLiteral("S-1-"))) << sid.toStdString();
    WindowsSingleInstance instance(uniqueKey("names"));
    EXPECT_TRUE(instance.name().contains(sid));
}

TEST(WindowsSingleInstance, TheFirstStartRunsAndASecondOneHandsOverToIt) {
    const QString key = uniqueKey("hand-over");
    WindowsSingleInstance first(key);
    // False means no instance was running, so this one becomes the running instance the second
    // hands over to.
    ASSERT_FALSE(first.handOverToRunningInstance());
    QSignalSpy raised(&first, &WindowsSingleInstance::activationRequested);

    WindowsSingleInstance second(key);
    EXPECT_TRUE(second.handOverToRunningInstance());
    // QSignalSpy::wait runs the event loop, which the first instance needs in order to take the
    // hand-over and emit.
    EXPECT_TRUE(raised.wait(2000));
    EXPECT_EQ(raised.count(), 1);
}

TEST(WindowsSingleInstance, ClocksOnOtherSettingsRunSideBySide) {
    WindowsSingleInstance first(uniqueKey("one"));
    ASSERT_FALSE(first.handOverToRunningInstance());
    WindowsSingleInstance other(uniqueKey("two"));
    EXPECT_FALSE(other.handOverToRunningInstance());
}

TEST(WindowsSingleInstance, AStartAfterTheRunningClockEndedRunsItself) {
    const QString key = uniqueKey("ended");
    {
        // The scope ends here, destroying the first instance before the later one starts.
        WindowsSingleInstance first(key);
        ASSERT_FALSE(first.handOverToRunningInstance());
    }
    WindowsSingleInstance later(key);
    EXPECT_FALSE(later.handOverToRunningInstance());
}

TEST(WindowsSingleInstance, TheProcessBehindAPipeOfThisUserIsKnownAsTheUsers) {
    QLocalServer server;
    const QString name = uniqueKey("pipe");
    ASSERT_TRUE(server.listen(name));
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(1000));
    // A connected QLocalSocket on Windows exposes the pipe handle as its descriptor.
    EXPECT_TRUE(pipeServerIsCurrentUser(reinterpret_cast<HANDLE>(socket.socketDescriptor())));
    EXPECT_FALSE(pipeServerIsCurrentUser(nullptr));
}

} // namespace
} // namespace vekta
