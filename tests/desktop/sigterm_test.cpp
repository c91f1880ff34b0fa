// SIGTERM against the real program during and after its sound cues, many
// times over, with a sound server that answers and with one that is frozen
// (`make sigterm-test`, not part of `make test`: it takes a long while).
//
//   sigterm_test [TRIES [FROZEN_TRIES]]   (default 1000 and a tenth of TRIES),
//                                         inside with-desktop.sh
//
// Each try starts the program on a PulseAudio server of the test's own,
// clicks the round button (the mode cue) and sends SIGTERM at a random moment
// up to 4 s later: while the cue plays, while the server still holds its
// tail, or after the stream has closed. In the frozen tries the server is
// stopped (SIGSTOP) before the program starts, or at a random moment up to
// 1 s after the cue and followed by a second cue; it is thawed after the try. Every try must end
// with exit status 0 and the place stored; the time from SIGTERM to the end is measured from here,
// and should stay within 200 ms. Prints the counts and the worst and median times; the status is 0
// when nothing aborted, hung or lost the place.

#include "desktop_harness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <vector>

namespace vekta::desktop {
namespace {

constexpr qint64 kGoalMs = 200;
// Past this the program is taken for hung and killed.
constexpr Millis kHung = 10s;

struct Counts {
    int tries = 0;
    int aborts = 0;   // ended by a signal (an abort is 134, SIGABRT)
    int failures = 0; // ended with another status than 0
    int hangs = 0;    // not ended within kHung
    int unsaved = 0;  // ended without the place stored
    int noWindow = 0; // no clock window came up: not counted as a try
    std::vector<qint64> micros;
};

enum class Freeze { Never, BeforeStart, AroundCue };

bool placeStored(const ClockProcess& clock) {
    const SettingsValues stored = clock.settings();
    const auto position = stored.find(QStringLiteral("Position"));
    return position != stored.end() && position->second.count(QStringLiteral("X"));
}

void oneTry(PrivateSoundServer& server, Freeze freeze, std::mt19937& random, Counts& counts) {
    std::uniform_int_distribution<int> afterCue(0, 4000);
    std::uniform_int_distribution<int> freezeAt(0, 1000);
    if (freeze == Freeze::BeforeStart)
        server.freeze();
    LaunchOptions how;
    how.environment = {server.environmentEntry()};
    ClockProcess clock(how);
    if (!clickRoundButton(clock, 10s)) {
        ++counts.noWindow;
        server.thaw();
        return;
    }
    int wait = afterCue(random);
    const int sinceCue = wait;
    if (freeze == Freeze::AroundCue) {
        // Frozen while the cue plays or after it, and one more cue for the
        // frozen server.
        const int at = std::min(freezeAt(random), wait);
        QThread::msleep(at);
        server.freeze();
        clickRoundButton(clock, 1s);
        wait -= at;
    }
    QThread::msleep(wait);

    ++counts.tries;
    QElapsedTimer took;
    took.start();
    const bool ended = clock.signalAndWait(SIGTERM, kHung);
    const qint64 micros = took.nsecsElapsed() / 1000;
    server.thaw();
    if (!ended) {
        ++counts.hangs;
        std::printf("try %d: no end %lld s after SIGTERM\n", counts.tries,
                    static_cast<long long>(kHung.count() / 1000));
        return;
    }
    counts.micros.push_back(micros);
    if (micros > kGoalMs * 1000)
        std::printf("try %d: ended %.1f ms after SIGTERM, sent %d ms after the cue\n", counts.tries,
                    micros / 1000.0, sinceCue);
    const int status = clock.exitCode();
    if (status == -1) {
        ++counts.aborts;
        std::printf("try %d: ended by a signal; output:\n%s\n", counts.tries,
                    qPrintable(clock.output().right(2000)));
    } else if (status != 0) {
        ++counts.failures;
        std::printf("try %d: exit status %d\n", counts.tries, status);
    }
    if (!placeStored(clock)) {
        ++counts.unsaved;
        std::printf("try %d: the place was not stored\n", counts.tries);
    }
}

// Prints one line of figures; true when every try ended cleanly in time.
bool report(const char* server, const Counts& counts, qint64 seconds) {
    std::vector<qint64> sorted = counts.micros;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2] / 1000.0;
    const double worst = sorted.empty() ? 0 : sorted.back() / 1000.0;
    const auto late =
        std::count_if(sorted.begin(), sorted.end(), [](qint64 us) { return us > kGoalMs * 1000; });
    std::printf("%s server: %d SIGTERMs, aborts %d, other exit status %d, hangs %d, place "
                "unstored %d; time to exit median %.1f ms, worst %.1f ms, over %lld ms: %lld "
                "(no window: %d; %lld s)\n",
                server, counts.tries, counts.aborts, counts.failures, counts.hangs, counts.unsaved,
                median, worst, static_cast<long long>(kGoalMs), static_cast<long long>(late),
                counts.noWindow, static_cast<long long>(seconds));
    std::fflush(stdout);
    return counts.aborts == 0 && counts.failures == 0 && counts.hangs == 0 && counts.unsaved == 0;
}

int run(int healthyTries, int frozenTries) {
    PrivateSoundServer server;
    if (!server.ok()) {
        std::fprintf(stderr, "sigterm_test: the private PulseAudio server did not come up\n");
        return 2;
    }
    std::mt19937 random(std::random_device{}());
    bool clean = true;
    int reported = 0;

    Counts healthy;
    QElapsedTimer took;
    took.start();
    while (healthy.tries < healthyTries && healthy.noWindow < 20) {
        oneTry(server, Freeze::Never, random, healthy);
        if (healthy.tries % 100 == 0 && healthy.tries != reported) {
            reported = healthy.tries;
            std::fprintf(stderr, "healthy: %d tries in %lld s\n", healthy.tries,
                         static_cast<long long>(took.elapsed() / 1000));
        }
    }
    clean = report("healthy", healthy, took.elapsed() / 1000) && clean;

    Counts frozen;
    took.restart();
    reported = 0;
    while (frozen.tries < frozenTries && frozen.noWindow < 20) {
        oneTry(server, frozen.tries % 2 ? Freeze::AroundCue : Freeze::BeforeStart, random, frozen);
        if (frozen.tries % 50 == 0 && frozen.tries != reported) {
            reported = frozen.tries;
            std::fprintf(stderr, "frozen: %d tries in %lld s\n", frozen.tries,
                         static_cast<long long>(took.elapsed() / 1000));
        }
    }
    clean = report("frozen", frozen, took.elapsed() / 1000) && clean;
    return clean ? 0 : 1;
}

} // namespace
} // namespace vekta::desktop

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "sigterm_test needs an X display: run it as "
                             "tests/desktop/with-desktop.sh -- sigterm_test [TRIES [FROZEN]]\n");
        return 2;
    }
    const int tries = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 1000;
    const int frozen =
        argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : std::max(1, tries / 10);
    return vekta::desktop::run(tries, frozen);
}
