// The sound server on a bad day, against the real program: frozen (SIGSTOP)
// while the program plays a cue or before it ever connected, and restarted.
// SIGTERM must end the program normally, with its place saved, whatever the
// server does; a frozen server costs silence, never a hang or a crash. Once
// the server is back, the next cue is heard. Each test has a PulseAudio
// server of its own, which it may freeze and restart.
//
// How fast SIGTERM is served (within 200 ms) is measured over many tries by
// `make sigterm-test`; the bound here only tells a hang from an end.

#include "desktop_harness.h"

#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace vekta::desktop {
namespace {

class SoundServer : public DesktopTest {
  protected:
    PrivateSoundServer server;

    ClockProcess& startOnServer() {
        LaunchOptions how;
        how.environment = {server.environmentEntry()};
        return startClock(how);
    }

    // SIGTERM ends the program by itself, with exit status 0 and its place
    // stored; an abort in a library's teardown gives no exit status.
    static void expectCleanEndOnSigterm(ClockProcess& clock) {
        ASSERT_TRUE(clock.signalAndWait(SIGTERM, 5s)) << "SIGTERM did not end the program in 5 s";
        EXPECT_EQ(clock.exitCode(), 0) << "the program did not end normally (crashed or aborted)";
        const SettingsValues stored = clock.settings();
        EXPECT_TRUE(stored.count(QStringLiteral("Position")) &&
                    stored.at(QStringLiteral("Position")).count(QStringLiteral("X")))
            << "the place was not stored";
    }
};

TEST_F(SoundServer, SigtermWhileAFrozenServerHoldsACueEndsTheProgramNormally) {
    ASSERT_TRUE(server.ok()) << "the private PulseAudio server did not come up";
    ClockProcess& clock = startOnServer();
    // A first cue while the server answers: the program is connected.
    ASSERT_TRUE(clickRoundButton(clock)) << "no clock window appeared";
    QThread::msleep(800);
    server.freeze();
    // The next cue goes to a server that no longer answers.
    ASSERT_TRUE(clickRoundButton(clock));
    QThread::msleep(300);

    expectCleanEndOnSigterm(clock);
}

TEST_F(SoundServer, SigtermWhenTheServerFrozeBeforeTheFirstCueEndsTheProgramNormally) {
    ASSERT_TRUE(server.ok()) << "the private PulseAudio server did not come up";
    server.freeze();
    ClockProcess& clock = startOnServer();
    ASSERT_TRUE(clickRoundButton(clock)) << "no clock window appeared";
    QThread::msleep(500);

    expectCleanEndOnSigterm(clock);
}

TEST_F(SoundServer, TheFirstCueAfterTheServerRestartedIsHeard) {
    ASSERT_TRUE(server.ok()) << "the private PulseAudio server did not come up";
    ClockProcess& clock = startOnServer();
    ASSERT_TRUE(clickRoundButton(clock)) << "no clock window appeared";
    QThread::msleep(800);
    ASSERT_TRUE(server.restart()) << "the private PulseAudio server did not come back";

    SinkRecording recording(3, server.address());
    ASSERT_TRUE(recording.waitUntilRecording()) << "the recording of the sink did not start";
    ASSERT_TRUE(clickRoundButton(clock));
    const auto rms = recording.rms();
    ASSERT_TRUE(rms) << "the recording failed";
    // Silence on the null sink measures exactly 0; the mode cue is a short
    // blip in three seconds.
    EXPECT_GT(*rms, 0.002) << "the first cue after the restart was not heard";
    EXPECT_TRUE(clock.isRunning());
}

} // namespace
} // namespace vekta::desktop
