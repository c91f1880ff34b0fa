// kill -9 against the real program while it writes its settings, many times
// over (`make kill-test`, not part of `make test`: it takes a long while).
//
//   kill_test [TRIES]      (default 1000), inside with-desktop.sh
//
// Each try starts the program on a settings file of known values and drives
// every kind of write it makes: the backup place at start-up, two clicks on
// the round button, always-on-top from the menu, the options dialog's OK, a
// drag and the shutdown's write of the place on SIGTERM. A killer thread
// sends SIGKILL at a random moment of that run. Afterwards the file must be
// one the store reads without loss, and each set of values the program
// writes as one change must hold either its old or one of its new values,
// never a mix. Tries in which the program ended before the kill are not
// counted. Prints the counts; the status is 0 when nothing was torn.

#include "clock_menu.h"
#include "desktop_harness.h"

#include "settings/settings_file_check.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace vekta::desktop {
namespace {

// One set of keys the program writes as one change, with the values it held
// before the try and every value a write of the try may give it.
struct WrittenSet {
    const char* name;
    QStringList keys; // "section/key"
    QStringList old;
    std::vector<QStringList> news;
};

// The window starts at 300,200 px and is dragged by 50,40 px.
std::vector<WrittenSet> setsFor(int function) {
    const auto mode = [](int m) { return QString::number((m - 1) % 3 + 1); };
    return {
        {"mode",
         {"Function/Function"},
         {mode(function)},
         {{mode(function + 1)}, {mode(function + 2)}}},
        {"on top", {"Optionen/OnTop"}, {"0"}, {{"1"}}},
        {"options",
         {"Optionen/Alarm", "Optionen/Alarmzeit", "Optionen/SSaver", "Optionen/SSaverTime"},
         {"0", "12:00:00", "0", "4"},
         {{"1", "07:45:00", "0", "4"}}},
        {"backup place",
         {"Position/XBackup", "Position/YBackup"},
         {"1500", "1500"},
         {{"4500", "3000"}}},
        {"place", {"Position/X", "Position/Y"}, {"4500", "3000"}, {{"5250", "3600"}}},
    };
}

QByteArray settingsText(int function) {
    return QStringLiteral("[Function]\nFunction=%1\n\n[Optionen]\nAlarm=0\nAlarmzeit=12:00:00\n"
                          "OnTop=0\nSSaver=0\nSSaverTime=4\n\n[Position]\nX=4500\nXBackup=1500\n"
                          "Y=3000\nYBackup=1500\n")
        .arg(function)
        .toUtf8();
}

// The writes of one run, each step given up once the program is gone.
void drive(ClockProcess& clock) {
    const auto running = [&] { return clock.isRunning(); };
    if (!clock.waitForWindow(5s))
        return;
    for (int i = 0; i < 2 && running(); ++i)
        xdotool({QStringLiteral("mousemove"), QStringLiteral("318"), QStringLiteral("218"),
                 QStringLiteral("click"), QStringLiteral("1")});
    if (running() && menu::openAt(clock.pid(), {400, 218}, 1s))
        menu::choose(clock.pid(), menu::kOnTop, 1s);
    if (running() && menu::openAt(clock.pid(), {400, 218}, 1s) &&
        menu::choose(clock.pid(), menu::kOptions, 1s)) {
        const auto dialog = findWindow(clock.pid(), QStringLiteral("^Optionen$"), 1s, running);
        if (dialog && waitUntil([&] { return !running() || focusedWindow() == *dialog; }, 1s))
            xdotool({QStringLiteral("key"), QStringLiteral("space"), QStringLiteral("Tab"),
                     QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("Tab"),
                     QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("Return")});
        waitUntil(
            [&] {
                return !running() || findWindows(clock.pid(), QStringLiteral("^Optionen$")).empty();
            },
            1s);
    }
    if (running()) {
        dragPointer({400, 218}, {450, 258});
        waitUntil(
            [&] {
                const auto windows = findWindows(clock.pid(), QStringLiteral("^Form2$"));
                return !running() ||
                       (!windows.empty() &&
                        windowGeometry(windows.front()).topLeft() == QPoint(350, 240));
            },
            1s);
    }
    if (running())
        ::kill(pid_t(clock.pid()), SIGTERM);
}

struct Counts {
    int tries = 0, kills = 0, endedBeforeKill = 0, unparseable = 0;
    int old = 0, fresh = 0, torn = 0;
};

// Checks the file after a kill; prints what is wrong.
void check(const QString& path, int function, Counts& counts) {
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QSettings settings(path, QSettings::IniFormat);
    if (bytes.isEmpty() ||
        !isReadableSettingsText(std::string_view(bytes.constData(), bytes.size())) ||
        settings.status() != QSettings::NoError) {
        ++counts.unparseable;
        std::printf("try %d: the file cannot be read:\n%s\n", counts.tries, bytes.constData());
        return;
    }
    for (const WrittenSet& set : setsFor(function)) {
        QStringList now;
        for (const QString& key : set.keys)
            now << settings.value(key).toString();
        if (now == set.old) {
            ++counts.old;
        } else if (std::find(set.news.begin(), set.news.end(), now) != set.news.end()) {
            ++counts.fresh;
        } else {
            ++counts.torn;
            std::printf("try %d: %s torn: %s\n", counts.tries, set.name,
                        qPrintable(now.join(QLatin1Char(' '))));
        }
    }
}

// How long one run takes without a kill: the kills fall within it.
qint64 runLength() {
    std::vector<qint64> lengths;
    for (int i = 0; i < 3; ++i) {
        LaunchOptions how;
        how.settingsText = settingsText(1);
        QElapsedTimer took;
        took.start();
        ClockProcess clock(how);
        drive(clock);
        clock.waitForExit(5s);
        lengths.push_back(took.elapsed());
    }
    std::sort(lengths.begin(), lengths.end());
    return lengths[1];
}

int run(int tries) {
    const qint64 length = runLength();
    std::printf("one run without a kill takes %lld ms; the kills fall within it\n",
                static_cast<long long>(length));
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<qint64> moment(0, length);
    std::uniform_int_distribution<int> mode(1, 3);
    Counts counts;
    QElapsedTimer took;
    took.start();
    while (counts.kills < tries) {
        ++counts.tries;
        const int function = mode(random);
        LaunchOptions how;
        how.settingsText = settingsText(function);
        ClockProcess clock(how);
        const auto at =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(moment(random));
        const pid_t pid = pid_t(clock.pid());
        // The program is reaped only after the killer is done, so that its
        // PID cannot have gone to another process by then.
        std::thread killer([at, pid] {
            std::this_thread::sleep_until(at);
            ::kill(pid, SIGKILL);
        });
        drive(clock);
        killer.join();
        clock.waitForExit(5s);
        if (clock.exitCode() != -1) {
            ++counts.endedBeforeKill;
            continue;
        }
        ++counts.kills;
        check(clock.settingsPath(), function, counts);
        if (counts.kills % 100 == 0)
            std::fprintf(stderr, "%d kills in %lld s\n", counts.kills,
                         static_cast<long long>(took.elapsed() / 1000));
    }
    std::printf("kills %d, sets whole-old %d, whole-new %d, torn %d; unparseable files %d "
                "(%d tries, %d ended before the kill, %lld s)\n",
                counts.kills, counts.old, counts.fresh, counts.torn, counts.unparseable,
                counts.tries, counts.endedBeforeKill,
                static_cast<long long>(took.elapsed() / 1000));
    return counts.torn == 0 && counts.unparseable == 0 ? 0 : 1;
}

} // namespace
} // namespace vekta::desktop

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "kill_test needs an X display: run it as "
                             "tests/desktop/with-desktop.sh -- kill_test [TRIES]\n");
        return 2;
    }
    const int tries = argc > 1 ? std::atoi(argv[1]) : 1000;
    return vekta::desktop::run(tries > 0 ? tries : 1000);
}
