// The settings file stops answering while the clock runs: another live
// program holds its lock, or the file system under it hangs (a FUSE mount
// whose server is stopped, as a stalled network home would). The seconds,
// the alarm, the round button and SIGTERM must go on all the same, and the
// changes must reach the file once it answers again.
//
// Only the settings file lies on the mount (the configuration folder holds
// a link to it): with the whole folder there, the sound server's client
// library and fontconfig, which look there too, would hang the clock as well.

#include "desktop_harness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <sys/stat.h>

#ifndef VEKTA_X11_PROBE
#error "VEKTA_X11_PROBE must name the x11-probe tool (tests/desktop/tools)"
#endif
#ifndef VEKTA_LOCK_HOLDER
#error "VEKTA_LOCK_HOLDER must name the lock-holder tool (tests/desktop/tools)"
#endif

namespace vekta::desktop {
namespace {

// The fake wall clock starts here; the alarm is 10 s later.
const QString kStart = QStringLiteral("2010-11-29 15:21:33");
const QString kAlarmTime = QStringLiteral("15:21:43");
constexpr qint64 kMsToAlarm = 10000;
// The goals: no second stands longer than this, and SIGTERM ends the
// program within kPromptEnd. The bounds asserted are looser, for a busy
// test machine; the figures are printed.
constexpr qint64 kLongestSecondMs = 1000;
constexpr qint64 kPromptEndMs = 200;

// A program that holds the settings lock until it is let go.
class LockHolder {
  public:
    explicit LockHolder(const QString& lockFile) {
        process_.start(QStringLiteral(VEKTA_LOCK_HOLDER), {lockFile});
        locked_ = process_.waitForReadyRead(5000) && process_.readAll().startsWith("locked");
    }
    ~LockHolder() {
        letGo();
        if (!process_.waitForFinished(2000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    bool locked() const { return locked_; }
    void letGo() {
        if (process_.state() == QProcess::Running)
            process_.closeWriteChannel();
        process_.waitForFinished(2000);
    }

  private:
    QProcess process_;
    bool locked_ = false;
};

// A FUSE mount of a folder (bindfs in the foreground) whose server can be
// stopped, so that every call into the mount waits until it goes on.
class FrozenMount {
  public:
    FrozenMount() {
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty()) {
            why_ = "bindfs is not installed (scripts/install-deps.sh test)";
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = "/dev/fuse cannot be opened here";
            return;
        }
        QDir(under_.path()).mkpath(QStringLiteral("source"));
        QDir(under_.path()).mkpath(QStringLiteral("mount"));
        const QString mount = folder();
        struct stat before {};
        ::stat(QFile::encodeName(mount).constData(), &before);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(bindfs, {QStringLiteral("-f"), source(), mount});
        const bool mounted = waitUntil(
            [&] {
                struct stat now {};
                return ::stat(QFile::encodeName(mount).constData(), &now) == 0 &&
                       now.st_dev != before.st_dev;
            },
            5s);
        if (!mounted) {
            server_.waitForFinished(100);
            why_ = "bindfs could not mount (no FUSE here?): " +
                   server_.readAll().trimmed().toStdString();
            stop();
        }
    }
    ~FrozenMount() { stop(); }
    // Why the mount could not be made; empty when it is up.
    const std::string& whyNot() const { return why_; }
    // The folder inside the mount, and the same folder outside it.
    QString folder() const { return under_.filePath(QStringLiteral("mount")); }
    QString source() const { return under_.filePath(QStringLiteral("source")); }
    // A configuration folder whose settings file lies on the mount; the
    // file itself, seen from outside the mount.
    QString configWithFileOnMount() {
        const QString config = under_.filePath(QStringLiteral("config"));
        QDir().mkpath(config);
        QFile::link(folder() + QStringLiteral("/Vekta_Devur.conf"),
                    config + QStringLiteral("/Vekta_Devur.conf"));
        return config;
    }
    QString file() const { return source() + QStringLiteral("/Vekta_Devur.conf"); }
    void freeze() { ::kill(pid_t(server_.processId()), SIGSTOP); }
    void thaw() { ::kill(pid_t(server_.processId()), SIGCONT); }

  private:
    void stop() {
        if (server_.state() == QProcess::NotRunning)
            return;
        thaw();
        runCommand(QStringLiteral("fusermount"),
                   {QStringLiteral("-u"), QStringLiteral("-z"), folder()});
        if (!server_.waitForFinished(3000)) {
            server_.kill();
            server_.waitForFinished(3000);
        }
    }
    QTemporaryDir under_;
    QProcess server_;
    std::string why_;
};

class SettingsStall : public DesktopTest {
  protected:
    // The clock on the settings in `configHome`, with the alarm on 10 s after
    // the start. The time the start took is kept.
    std::optional<WindowId> start(const QString& configHome, const QString& file,
                                  const char* reading, bool writeFile = true,
                                  const QString& program = {}) {
        if (writeFile)
            writeSettingsFile(file, {{QStringLiteral("Function"),
                                      {{QStringLiteral("Function"), QString::fromLatin1(reading)}}},
                                     {QStringLiteral("Position"),
                                      {{QStringLiteral("X"), QStringLiteral("4500")},
                                       {QStringLiteral("Y"), QStringLiteral("3000")}}},
                                     {QStringLiteral("Optionen"),
                                      {{QStringLiteral("Alarm"), QStringLiteral("1")},
                                       {QStringLiteral("Alarmzeit"), kAlarmTime}}}});
        LaunchOptions how;
        how.fakeTime = kStart;
        how.environment << QStringLiteral("XDG_CONFIG_HOME=") + configHome;
        if (!program.isEmpty())
            how.program = program;
        sinceStart_.start();
        ClockProcess& clock = startClock(how);
        const auto window = clock.waitForWindow(5s);
        std::cout << "window up " << sinceStart_.elapsed() << " ms after the start\n";
        return window;
    }
    qint64 sinceStart() const { return sinceStart_.elapsed(); }

    // The clock on a settings file whose file system hangs since before the
    // start. The file holds the place 300,200 px and the backup 100,50 px.
    std::optional<WindowId> startOnHungFile(FrozenMount& mount) {
        writeSettingsFile(mount.file(), {{QStringLiteral("Position"),
                                          {{QStringLiteral("X"), QStringLiteral("4500")},
                                           {QStringLiteral("Y"), QStringLiteral("3000")},
                                           {QStringLiteral("XBackup"), QStringLiteral("1500")},
                                           {QStringLiteral("YBackup"), QStringLiteral("750")}}}});
        const QString config = mount.configWithFileOnMount();
        mount.freeze();
        return start(config, mount.file(), "1", false);
    }

    // Watches the window for `seconds`; the longest time the picture stood
    // still (from the start of the watch to its end), or -1 when the watch
    // failed.
    static qint64 longestStill(const QRect& area, int seconds) {
        QTemporaryDir frames;
        const qint64 begin = QDateTime::currentMSecsSinceEpoch();
        const auto watched =
            runCommand(QStringLiteral(VEKTA_X11_PROBE),
                       {QStringLiteral("frames"), frames.path(), QString::number(area.x()),
                        QString::number(area.y()), QString::number(area.width()),
                        QString::number(area.height()), QString::number(seconds)},
                       Millis(seconds * 1000 + 10000));
        if (!watched.ok())
            return -1;
        const qint64 end = begin + seconds * 1000;
        std::vector<qint64> times{begin};
        for (const QString& name : QDir(frames.path()).entryList({QStringLiteral("*.ppm")}))
            times.push_back(name.chopped(4).toLongLong());
        times.push_back(end);
        std::sort(times.begin(), times.end());
        qint64 longest = 0;
        for (std::size_t i = 1; i < times.size(); ++i)
            longest = std::max(longest, times[i] - times[i - 1]);
        return longest;
    }

    // The seconds go on: the time reading changes at least once a second.
    void secondsGoOn(const QRect& window, const char* while_) {
        const qint64 still = longestStill(window, 3);
        ASSERT_GE(still, 0) << "the probe could not watch the screen";
        std::cout << "longest still picture " << while_ << ": " << still << " ms\n";
        EXPECT_LE(still, kLongestSecondMs + 300) << "the seconds stood still " << while_;
    }

    // The alarm screen opens at its second and closes on a key.
    void alarmOpensAtItsSecond() {
        const qint64 pid = clock().pid();
        const auto screen =
            findWindow(pid, QStringLiteral("^Form5$"),
                       Millis(std::max<qint64>(0, kMsToAlarm + 2000 - sinceStart())));
        ASSERT_TRUE(screen) << "no alarm screen within 2 s of the alarm second";
        const qint64 at = sinceStart();
        std::cout << "alarm screen up " << at - kMsToAlarm << " ms after the alarm second began\n";
        EXPECT_GE(at, kMsToAlarm - 1000) << "the alarm came early";
        xdotool({QStringLiteral("key"), QStringLiteral("shift")});
        EXPECT_TRUE(
            waitUntil([&] { return findWindows(pid, QStringLiteral("^Form5$")).empty(); }, 5s))
            << "the alarm screen did not close";
    }

    // A click on the round button shows the next reading at once.
    void roundButtonAnswers(const QRect& window) {
        const QImage before = grab().copy(window);
        xdotool({QStringLiteral("mousemove"), QString::number(window.x() + 18),
                 QString::number(window.y() + 18), QStringLiteral("click"), QStringLiteral("1")});
        QElapsedTimer clicked;
        clicked.start();
        // The time reading changes every second anyway: the date stays.
        const QImage after = grabWhen(
            [&](const QImage& shot) {
                const QImage now = shot.copy(window);
                return !samePixels(now, before) && samePixels(now, screenshot().copy(window));
            },
            3s);
        EXPECT_LT(clicked.elapsed(), 1500) << "the click was not answered";
        xdotool({QStringLiteral("mousemove"), QStringLiteral("600"), QStringLiteral("600")});
    }

    // SIGTERM ends the program promptly and with status 0.
    void endsPromptly() {
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ASSERT_TRUE(clock().signalAndWait(SIGTERM, 3s)) << "still running 3 s after SIGTERM";
        const qint64 took = sinceSignal.elapsed();
        std::cout << "ended " << took << " ms after SIGTERM\n";
        EXPECT_LE(took, kPromptEndMs + 300);
        EXPECT_EQ(clock().exitCode(), 0);
    }

  private:
    QElapsedTimer sinceStart_;
};

QString storedReading(const QString& file) {
    return readSettingsFile(file)[QStringLiteral("Function")][QStringLiteral("Function")];
}

// Another live program holds the settings lock while the user clicks the
// round button and the alarm second passes. Before, the click's write
// waited for the lock on the user-interface thread: the seconds stopped,
// the alarm never came and SIGTERM was not served until the lock was gone.
TEST_F(SettingsStall, HeldLockStopsNeitherTheSecondsNorTheAlarmNorSigterm) {
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("Vekta_Devur.conf"));
    const auto window = start(config.path(), file, "2");
    ASSERT_TRUE(window) << "no clock window within 5 s";
    const QRect geometry = windowGeometry(*window);
    auto holder = std::make_unique<LockHolder>(file + QStringLiteral(".lock"));
    ASSERT_TRUE(holder->locked()) << "the helper could not take the lock";

    roundButtonAnswers(geometry); // date -> stardate
    roundButtonAnswers(geometry); // stardate -> time
    secondsGoOn(geometry, "while the lock is held");
    alarmOpensAtItsSecond();
    EXPECT_EQ(storedReading(file), QStringLiteral("2")) << "written past the lock";

    holder->letGo();
    EXPECT_TRUE(waitUntil([&] { return storedReading(file) == QStringLiteral("1"); }, 3s))
        << "the reading was not written once the lock was free";

    // Held again at the end: the program ends all the same and says what
    // it could not save.
    holder = std::make_unique<LockHolder>(file + QStringLiteral(".lock"));
    ASSERT_TRUE(holder->locked());
    endsPromptly();
    EXPECT_FALSE(
        clock().outputLines().filter(QStringLiteral("locked by another program")).isEmpty())
        << clock().output().toStdString();
}

// The file system under the settings hangs while the clock runs. Before,
// the once-a-second look at the file stopped the clock within a second.
TEST_F(SettingsStall, HungFileSystemStopsNeitherTheSecondsNorTheAlarmNorSigterm) {
    FrozenMount mount;
    if (!mount.whyNot().empty())
        GTEST_SKIP() << mount.whyNot();
    const QString file = mount.file();
    const auto window = start(mount.configWithFileOnMount(), file, "1");
    ASSERT_TRUE(window) << "no clock window within 5 s";
    const QRect geometry = windowGeometry(*window);
    mount.freeze();

    secondsGoOn(geometry, "while the file system hangs");
    alarmOpensAtItsSecond();
    roundButtonAnswers(geometry); // time -> date
    EXPECT_EQ(storedReading(file), QStringLiteral("1"));

    // The place is saved whenever the file system answers.
    mount.thaw();
    EXPECT_TRUE(waitUntil([&] { return storedReading(file) == QStringLiteral("2"); }, 3s))
        << "the reading was not written once the file system answered";

    mount.freeze();
    QThread::msleep(1500); // the look at the file hangs again
    endsPromptly();
    mount.thaw();
}

// The file system hangs already at the start: the clock comes up with the
// defaults, says so, and goes on; once the file answers, its values are
// taken in. Before, the clock stayed at the default place, wrote it over
// the stored backup at the start and over the stored place at the end.
TEST_F(SettingsStall, FileSystemHungAtTheStartGivesTheDefaultsAndAClock) {
    FrozenMount mount;
    if (!mount.whyNot().empty())
        GTEST_SKIP() << mount.whyNot();
    const auto window = startOnHungFile(mount);
    ASSERT_TRUE(window) << "no clock window within 5 s";
    EXPECT_EQ(windowGeometry(*window).topLeft(), QPoint(0, 0)) << "not the defaults";
    secondsGoOn(windowGeometry(*window), "with the file system hung since the start");
    EXPECT_FALSE(clock().outputLines().filter(QStringLiteral("does not answer")).isEmpty())
        << clock().output().toStdString();
    // Once the file system answers, the file's values are taken in: the
    // clock goes to its stored place, which is also this start's backup.
    QElapsedTimer sinceThaw;
    sinceThaw.start();
    mount.thaw();
    EXPECT_TRUE(waitUntil(
        [&] { return !clock().outputLines().filter(QStringLiteral("answers now")).isEmpty(); }, 3s))
        << clock().output().toStdString();
    EXPECT_TRUE(
        waitUntil([&] { return windowGeometry(*window).topLeft() == QPoint(300, 200); }, 3s))
        << "the clock stayed at " << windowGeometry(*window).x() << ","
        << windowGeometry(*window).y();
    std::cout << "at the stored place " << sinceThaw.elapsed()
              << " ms after the file system answered\n";
    endsPromptly();
    auto position = readSettingsFile(mount.file())[QStringLiteral("Position")];
    EXPECT_EQ(position[QStringLiteral("X")], QStringLiteral("4500"));
    EXPECT_EQ(position[QStringLiteral("Y")], QStringLiteral("3000"));
    EXPECT_EQ(position[QStringLiteral("XBackup")], QStringLiteral("4500"));
    EXPECT_EQ(position[QStringLiteral("YBackup")], QStringLiteral("3000"));
}

// The file system hangs all through the run: nothing the clock held as a
// default is written over the stored values once it answers at the end.
TEST_F(SettingsStall, FileSystemHungAllThroughKeepsTheStoredPlace) {
    FrozenMount mount;
    if (!mount.whyNot().empty())
        GTEST_SKIP() << mount.whyNot();
    const auto window = startOnHungFile(mount);
    ASSERT_TRUE(window) << "no clock window within 5 s";
    // The end's writes wait while the file system hangs; it answers again
    // just after the signal, within the end's time.
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(pid_t(clock().pid()), SIGTERM);
    QThread::msleep(30);
    mount.thaw();
    ASSERT_TRUE(clock().waitForExit(3s)) << "still running 3 s after SIGTERM";
    std::cout << "ended " << sinceSignal.elapsed() << " ms after SIGTERM\n";
    EXPECT_EQ(clock().exitCode(), 0);
    auto position = readSettingsFile(mount.file())[QStringLiteral("Position")];
    EXPECT_EQ(position[QStringLiteral("X")], QStringLiteral("4500"));
    EXPECT_EQ(position[QStringLiteral("Y")], QStringLiteral("3000"));
    // The backup stays, or is this start's place should the file have
    // answered before the signal was served.
    EXPECT_TRUE(position[QStringLiteral("XBackup")] == QStringLiteral("1500") ||
                position[QStringLiteral("XBackup")] == QStringLiteral("4500"))
        << position[QStringLiteral("XBackup")].toStdString();
}

// The sound files lie on a file system that hangs: the reading of the cue
// waits on the player's own thread. The click is answered, the seconds go
// on, the alarm screen opens at its second (in silence) and SIGTERM ends
// the program with the reader still waiting.
TEST_F(SettingsStall, HungSoundFilesStopNeitherTheSecondsNorTheAlarmNorSigterm) {
    FrozenMount mount;
    if (!mount.whyNot().empty())
        GTEST_SKIP() << mount.whyNot();
    ProgramCopy copy;
    ASSERT_TRUE(copy.ok());
    for (const char* cue : {"1.wav", "2.wav", "13.wav"}) {
        const QString onMount = mount.source() + QLatin1Char('/') + QLatin1String(cue);
        ASSERT_TRUE(QFile::rename(copy.file(cue), onMount));
        ASSERT_TRUE(
            QFile::link(mount.folder() + QLatin1Char('/') + QLatin1String(cue), copy.file(cue)));
    }
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("Vekta_Devur.conf"));
    mount.freeze();
    const auto window = start(config.path(), file, "3", true, copy.program());
    ASSERT_TRUE(window) << "no clock window within 5 s";
    const QRect geometry = windowGeometry(*window);

    roundButtonAnswers(geometry); // stardate -> time, with the cue's file hung
    secondsGoOn(geometry, "while the sound files hang");
    alarmOpensAtItsSecond();
    endsPromptly();
    EXPECT_EQ(storedReading(file), QStringLiteral("1"));
    mount.thaw();
}

} // namespace
} // namespace vekta::desktop
