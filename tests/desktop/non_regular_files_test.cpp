// Things that are no regular file where the program looks for its settings,
// their lock and its sounds, against the real program on the private
// desktop: a FIFO, a socket, devices, a loop of links and a link to nothing.
// None may hold the program up: the window comes, a SIGTERM ends it at once
// with the place saved, and one line on stderr names each such file. Then a
// disk that fills up under the running program: nothing it holds is lost.

#include "clock_menu.h"
#include "desktop_harness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace vekta::desktop {
namespace {

// ---- What stands in the file's place ------------------------------------------

struct Special {
    const char* name;
    const char* says; // how the program's line names it
    bool needsRoot;   // device nodes
    std::function<bool(const QByteArray& path)> make;
};

void PrintTo(const Special& s, std::ostream* os) {
    *os << s.name;
}

bool makeSocket(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

const std::vector<Special> kSpecials{
    {"Fifo", "a FIFO", false,
     [](const QByteArray& p) { return ::mkfifo(p.constData(), 0600) == 0; }},
    {"Socket", "a socket", false, makeSocket},
    // /dev/zero's numbers: read, it never ends.
    {"CharDevice", "a character device", true,
     [](const QByteArray& p) {
         return ::mknod(p.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0;
     }},
    {"BlockDevice", "a block device", true,
     [](const QByteArray& p) {
         return ::mknod(p.constData(), S_IFBLK | 0600, makedev(7, 0)) == 0;
     }},
    // A program run as root that wrote through such a link replaced the
    // device node with its settings file.
    {"LinkToADevice", "a character device", true,
     [](const QByteArray& p) {
         return ::mknod((p + ".device").constData(), S_IFCHR | 0600, makedev(1, 5)) == 0 &&
                ::symlink((p + ".device").constData(), p.constData()) == 0;
     }},
    {"LinkLoop", "a loop of symbolic links", false,
     [](const QByteArray& p) { return ::symlink(p.constData(), p.constData()) == 0; }},
    {"DanglingLink", "a symbolic link to nothing", false,
     [](const QByteArray& p) { return ::symlink((p + ".gone").constData(), p.constData()) == 0; }},
};

// Makes `special` at `path`; the reason when it cannot.
std::optional<std::string> make(const Special& special, const QString& path) {
    if (special.needsRoot && ::geteuid() != 0)
        return std::string("only root may make ") + special.says;
    if (!special.make(QFile::encodeName(path)))
        return std::string("could not make ") + special.says + ": " + std::strerror(errno);
    return std::nullopt;
}

ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Everything named `name`.unreadable-* in the folder, of whatever kind.
QStringList movedAside(const QString& folder, const QString& name) {
    return QDir(folder).entryList({name + QStringLiteral(".unreadable-*")},
                                  QDir::AllEntries | QDir::System | QDir::Hidden);
}

QString settingIn(const QString& path, const char* section, const char* key) {
    return readSettingsFile(path)[QLatin1String(section)][QLatin1String(key)];
}

class SpecialFile : public DesktopTest {
  public:
    using DesktopTest::startClock;
};

// The program with its settings in `configHome`, its window waited for. How
// long the window took is printed: a program held up in open() shows none.
std::optional<WindowId> startAndWait(SpecialFile& test, ClockProcess*& clock, LaunchOptions how,
                                     const QString& configHome) {
    how.environment << QStringLiteral("XDG_CONFIG_HOME=") + configHome;
    QElapsedTimer sinceStart;
    sinceStart.start();
    clock = &test.startClock(how);
    const auto window = clock->waitForWindow(5s);
    std::cout << "window up " << sinceStart.elapsed() << " ms after the start\n";
    return window;
}

// SIGTERM ends the program at once and with status 0; the time is printed.
void endsOnSigterm(ClockProcess& clock) {
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ASSERT_TRUE(clock.signalAndWait(SIGTERM, 2s)) << "still running 2 s after SIGTERM";
    std::cout << "ended " << sinceSignal.elapsed() << " ms after SIGTERM\n";
    EXPECT_EQ(clock.exitCode(), 0);
}

// Lines of the program's output that hold `text`.
QStringList linesWith(const ClockProcess& clock, const QString& text) {
    return clock.outputLines().filter(text);
}

// ---- The settings file and its lock ---------------------------------------------

class SpecialSettingsFile : public SpecialFile, public ::testing::WithParamInterface<Special> {};

// Moved aside untouched (the same inode under the new name), the defaults,
// and the place saved to a fresh file at the end.
TEST_P(SpecialSettingsFile, IsMovedAsideAndThePlaceGoesToAFreshFile) {
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("Vekta_Devur.conf"));
    if (const auto why = make(GetParam(), path))
        GTEST_SKIP() << *why;
    const ino_t inode = inodeOf(path);

    ClockProcess* clock = nullptr;
    const auto window = startAndWait(*this, clock, {}, root.path());
    ASSERT_TRUE(window) << "no clock window within 5 s";
    EXPECT_EQ(windowGeometry(*window).topLeft(), QPoint(0, 0));
    endsOnSigterm(*clock);

    const QStringList aside = movedAside(root.path(), QStringLiteral("Vekta_Devur.conf"));
    ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
    EXPECT_EQ(inodeOf(root.filePath(aside.front())), inode) << "not the same thing moved aside";
    const QStringList lines = clock->outputLines();
    ASSERT_EQ(lines.size(), 1) << clock->output().toStdString();
    EXPECT_TRUE(
        lines.front().contains(path + QStringLiteral(" is ") + QLatin1String(GetParam().says)))
        << lines.front().toStdString();
    EXPECT_TRUE(lines.front().contains(root.filePath(aside.front())))
        << "stderr does not say where";
    EXPECT_TRUE(QFileInfo(path).isFile()) << "no fresh settings file";
    struct stat device {};
    if (::lstat(QFile::encodeName(path + QStringLiteral(".device")).constData(), &device) == 0) {
        EXPECT_TRUE(S_ISCHR(device.st_mode)) << "the device the link led to was replaced";
    }
    EXPECT_EQ(settingIn(path, "Position", "X"), QStringLiteral("0"));
    EXPECT_EQ(settingIn(path, "Position", "Y"), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(InItsPlace, SpecialSettingsFile, ::testing::ValuesIn(kSpecials),
                         [](const auto& info) { return std::string(info.param.name); });

class SpecialLockFile : public SpecialFile, public ::testing::WithParamInterface<Special> {};

// QSettings takes the lock for every write; a lock file it cannot create it
// reads, and a FIFO there held every write up for good.
TEST_P(SpecialLockFile, IsMovedAsideAndTheWritesGoThrough) {
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("Vekta_Devur.conf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Position]\nX=4500\nY=3000\n");
    }
    const QString lock = path + QStringLiteral(".lock");
    if (const auto why = make(GetParam(), lock))
        GTEST_SKIP() << *why;

    ClockProcess* clock = nullptr;
    const auto window = startAndWait(*this, clock, {}, root.path());
    ASSERT_TRUE(window) << "no clock window within 5 s";
    EXPECT_EQ(windowGeometry(*window).topLeft(), QPoint(300, 200));
    endsOnSigterm(*clock);

    EXPECT_EQ(movedAside(root.path(), QStringLiteral("Vekta_Devur.conf.lock")).size(), 1);
    EXPECT_EQ(linesWith(*clock, lock + QStringLiteral(" is ")).size(), 1)
        << clock->output().toStdString();
    // Start-up stored the backup place, which the file did not hold.
    EXPECT_EQ(settingIn(path, "Position", "XBackup"), QStringLiteral("4500"));
    EXPECT_EQ(settingIn(path, "Position", "X"), QStringLiteral("4500"));
    EXPECT_EQ(settingIn(path, "Position", "Y"), QStringLiteral("3000"));
}

INSTANTIATE_TEST_SUITE_P(InItsPlace, SpecialLockFile, ::testing::ValuesIn(kSpecials),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The three sound cues ---------------------------------------------------------

class SpecialCueFiles : public SpecialFile, public ::testing::WithParamInterface<Special> {};

// Every cue is played once: the alarm (1.wav), a change of reading (2.wav)
// and standby (13.wav). Each is silence with one line, and the program goes
// on as if the sound had played.
TEST_P(SpecialCueFiles, AreSilenceWithOneLineEachAndHoldNothingUp) {
    ProgramCopy copy;
    ASSERT_TRUE(copy.ok()) << "could not copy the program and its cues";
    const char* cues[] = {"1.wav", "2.wav", "13.wav"};
    for (const char* cue : cues) {
        ASSERT_TRUE(QFile::remove(copy.file(cue)));
        if (const auto why = make(GetParam(), copy.file(cue)))
            GTEST_SKIP() << *why;
    }
    QTemporaryDir config;
    {
        QFile file(config.filePath(QStringLiteral("Vekta_Devur.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Position]\nX=4500\nY=3000\n[Optionen]\nAlarm=1\nAlarmzeit=15:21:36\n");
    }
    LaunchOptions how;
    how.program = copy.program();
    how.fakeTime = QStringLiteral("2010-11-29 15:21:34");
    ClockProcess* clock = nullptr;
    const auto window = startAndWait(*this, clock, how, config.path());
    ASSERT_TRUE(window) << "no clock window within 5 s";
    const QString settings = config.filePath(QStringLiteral("Vekta_Devur.conf"));

    const auto screenComesAndGoes = [&](const char* what) {
        if (!findWindow(clock->pid(), QStringLiteral("^Form5$"), 5s)) {
            ADD_FAILURE() << "no " << what << " screen";
            return;
        }
        xdotool({QStringLiteral("key"), QStringLiteral("shift")});
        EXPECT_TRUE(waitUntil(
            [&] { return findWindows(clock->pid(), QStringLiteral("^Form5$")).empty(); }, 5s))
            << "the " << what << " screen did not close";
    };
    screenComesAndGoes("alarm");
    xdotool({QStringLiteral("mousemove"), QStringLiteral("318"), QStringLiteral("218"),
             QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return settingIn(settings, "Function", "Function") == "2"; }, 3s))
        << "the click on the round button did not switch the reading";
    ASSERT_TRUE(menu::openAt(clock->pid(), {400, 218})) << "no menu on a right click";
    ASSERT_TRUE(menu::choose(clock->pid(), {"Down", "Down", "Down", "Return"}));
    screenComesAndGoes("standby");
    endsOnSigterm(*clock);

    EXPECT_EQ(settingIn(settings, "Position", "X"), QStringLiteral("4500"));
    EXPECT_EQ(settingIn(settings, "Position", "Y"), QStringLiteral("3000"));
    const QStringList lines = linesWith(*clock, QStringLiteral("sound file"));
    EXPECT_EQ(lines.size(), 3) << clock->output().toStdString();
    for (const char* cue : cues)
        EXPECT_EQ(
            lines.filter(copy.file(cue) + QStringLiteral(" is ") + QLatin1String(GetParam().says))
                .size(),
            1)
            << cue << " is not named once: " << clock->output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(InTheirPlace, SpecialCueFiles, ::testing::ValuesIn(kSpecials),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A full disk ----------------------------------------------------------------

// A small file system of its own, mounted for the test: root only.
class FullDisk : public SpecialFile {
  protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small tmpfs needs root";
        const auto mounted =
            runCommand(QStringLiteral("mount"),
                       {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                        QStringLiteral("size=256k"), QStringLiteral("tmpfs"), disk_.path()});
        if (!mounted.ok())
            GTEST_SKIP() << "cannot mount a tmpfs here: " << mounted.err.toStdString();
        mounted_ = true;
    }
    void TearDown() override {
        DesktopTest::TearDown();
        if (mounted_)
            runCommand(QStringLiteral("umount"), {QStringLiteral("-l"), disk_.path()});
    }

    // Writes a file until the disk takes no more.
    bool fill() {
        QFile filler(filler_());
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return filler.error() != QFileDevice::NoError;
    }
    void makeRoom() { QFile::remove(filler_()); }
    QString folder() const { return disk_.path(); }

  private:
    QString filler_() const { return disk_.filePath(QStringLiteral("filler")); }
    QTemporaryDir disk_;
    bool mounted_ = false;
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A mode change and the options fail on the full disk: the old file stays
// whole and the user is told. With room again, the shutdown's write stores
// all of it.
TEST_F(FullDisk, FailedWritesKeepTheOldFileAndTheNextWriteStoresEverything) {
    const QString path = folder() + QStringLiteral("/Vekta_Devur.conf");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Function]\nFunction=1\n\n[Position]\nX=4500\nY=3000\nXBackup=4500\n"
                   "YBackup=3000\n");
    }
    ClockProcess* clock = nullptr;
    const auto window = startAndWait(*this, clock, {}, folder());
    ASSERT_TRUE(window) << "no clock window within 5 s";
    ASSERT_TRUE(fill()) << "the disk did not fill up";
    const QByteArray before = fileBytes(path);

    // A change of reading: not saved.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("318"), QStringLiteral("218"),
             QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil(
        [&] { return !linesWith(*clock, QStringLiteral("cannot be saved")).isEmpty(); }, 3s))
        << "no line says the settings could not be saved";

    // The options: the dialog says they were not saved and stays open.
    ASSERT_TRUE(menu::openAt(clock->pid(), {400, 218})) << "no menu on a right click";
    ASSERT_TRUE(menu::choose(clock->pid(), menu::kOptions));
    const auto dialog = findWindow(clock->pid(), QStringLiteral("^Optionen$"), 5s);
    ASSERT_TRUE(dialog) << "no options dialog";
    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == *dialog; }, 3s)) << "dialog not focused";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("space"), QStringLiteral("Tab"),
                         QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("Tab"),
                         QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("Return")})
                    .ok());
    const auto message = findWindow(clock->pid(), QStringLiteral("^VEKTA-Dezez$"), 5s);
    ASSERT_TRUE(message) << "no message that the options were not saved";
    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == *message; }, 3s));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(waitUntil(
        [&] { return findWindows(clock->pid(), QStringLiteral("^VEKTA-Dezez$")).empty(); }, 3s));
    EXPECT_EQ(findWindows(clock->pid(), QStringLiteral("^Optionen$")).size(), 1u)
        << "the dialog closed as if the options were saved";

    EXPECT_EQ(fileBytes(path), before) << "the failed writes changed the file";
    // No temporary or lock file left behind.
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("Vekta_Devur*")},
                                       QDir::AllEntries | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("Vekta_Devur.conf")});

    // Room again: the shutdown's write stores everything.
    makeRoom();
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    endsOnSigterm(*clock);
    const SettingsValues stored = readSettingsFile(path);
    EXPECT_EQ(stored.at(QStringLiteral("Function")).at(QStringLiteral("Function")),
              QStringLiteral("2"));
    const auto& options = stored.at(QStringLiteral("Optionen"));
    EXPECT_EQ(options.at(QStringLiteral("Alarm")), QStringLiteral("1"));
    EXPECT_EQ(options.at(QStringLiteral("Alarmzeit")), QStringLiteral("07:45:00"));
    EXPECT_EQ(stored.at(QStringLiteral("Position")).at(QStringLiteral("X")),
              QStringLiteral("4500"));
    EXPECT_EQ(linesWith(*clock, QStringLiteral("vekta-dezez: settings cannot be saved to ") + path)
                  .size(),
              1)
        << clock->output().toStdString();
    // Only that line of ours (the sound library has its say about the disk).
    EXPECT_EQ(linesWith(*clock, QStringLiteral("vekta-dezez:")).size(), 1)
        << clock->output().toStdString();
}

} // namespace
} // namespace vekta::desktop
