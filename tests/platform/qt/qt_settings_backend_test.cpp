#include "platform/qt/qt_settings_backend.h"

#include "settings/background_settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vekta {
namespace {

// Points the store at a fresh configuration folder for each test.
class QtSettingsBackendTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("Vekta_Devur.conf")); }

    void SetUp() override {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    }
    void writeFile(const QByteArray& content) {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
};

TEST_F(QtSettingsBackendTest, ValuesReadBackAsTheSameTextCommasIncluded) {
    {
        QtSettingsBackend store(0);
        for (const char* text : {"1,5", "12:00:00", "a, b,c", "Über", " 7 "})
            EXPECT_TRUE(store.write("Optionen", "Alarmzeit", text));
        EXPECT_EQ(store.read("Optionen", "Alarmzeit"), " 7 ");
        EXPECT_TRUE(store.write("Position", "X", "1,5"));
    }
    QtSettingsBackend again(0);
    EXPECT_EQ(again.read("Position", "X"), "1,5");
    EXPECT_EQ(again.read("Position", "Y"), std::nullopt);
}

TEST_F(QtSettingsBackendTest, HandWrittenListJoinsBackAndHandEditsAreSeen) {
    // An item beginning with "@" makes QSettings read a list of values
    // rather than of texts.
    writeFile("[Position]\nX=1,5\nY=1,@5\n");
    QtSettingsBackend store(0);
    EXPECT_EQ(store.read("Position", "X"), "1,5");
    EXPECT_EQ(store.read("Position", "Y"), "1,@5");
    EXPECT_TRUE(store.keptAside().isEmpty());
    writeFile("[Position]\nX=300\n[Optionen]\nAlarm=1\n");
    EXPECT_EQ(store.read("Position", "X"), "300");
    EXPECT_EQ(store.read("Optionen", "Alarm"), "1");
}

// Mended: under a permissive umask the folder and the file were open to
// every user, who could then change the alarm. New ones are the user's
// alone whatever the umask; a folder the user made stays as it is.
TEST_F(QtSettingsBackendTest, NewFolderAndFileAreTheUsersAloneWhateverTheUmask) {
    const QString config = dir.filePath(QStringLiteral("home/.config"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    const mode_t before = ::umask(0);
    {
        QtSettingsBackend store(0);
        EXPECT_TRUE(store.write("Optionen", "Alarm", "1"));
    }
    ::umask(before);
    const auto mode = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 0777;
    };
    EXPECT_EQ(mode(dir.filePath(QStringLiteral("home"))), 0700u);
    EXPECT_EQ(mode(config), 0700u);
    EXPECT_EQ(mode(config + QStringLiteral("/Vekta_Devur.conf")), 0600u);
    EXPECT_EQ(mode(dir.path()), 0700u) << "QTemporaryDir's own folder";

    // A folder the user made stays as it is.
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0755), 0);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, shared);
    {
        QtSettingsBackend store(0);
        EXPECT_TRUE(store.write("Optionen", "Alarm", "1"));
    }
    EXPECT_EQ(mode(shared), 0755u);
    EXPECT_EQ(mode(shared + QStringLiteral("/Vekta_Devur.conf")), 0600u);
}

TEST_F(QtSettingsBackendTest, WriteReportsFailureWhenAFolderStandsInTheFilesPlace) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Vekta_Devur.conf")));
    QtSettingsBackend store(0);
    EXPECT_FALSE(store.write("Optionen", "Alarm", "1"));
    EXPECT_EQ(store.read("Function", "Function"), std::nullopt);
}

TEST_F(QtSettingsBackendTest, UnreadableFileIsKeptAsideBeforeAnyWrite) {
    const QByteArray garbage("\x01\x02\xff\xfe binary\0junk\n[Position\nX=1500", 37);
    writeFile(garbage);
    QtSettingsBackend store(0);
    EXPECT_EQ(store.read("Position", "X"), std::nullopt); // starts with the defaults
    ASSERT_FALSE(store.keptAside().isEmpty());
    QFile aside(store.keptAside());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), garbage);
    EXPECT_TRUE(store.write("Position", "X", "15"));
    EXPECT_EQ(store.read("Position", "X"), "15");
}

TEST_F(QtSettingsBackendTest, AFileDamagedWhileRunningIsKeptAsideAndTheValuesBeforeStay) {
    QtSettingsBackend store(0);
    ASSERT_TRUE(store.write("Function", "Function", "2"));
    ASSERT_TRUE(store.write("Optionen", "Alarm", "1"));
    // A hand edit QSettings cannot take without loss: it would drop the
    // comment line on its next write and report every write as failed.
    QFile edit(file());
    ASSERT_TRUE(edit.open(QIODevice::Append));
    edit.write("# wake me later\n[Optionen]\nAlarmzeit=07:30:00\n");
    edit.close();
    QFile damaged(file());
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    const QByteArray damagedText = damaged.readAll();

    EXPECT_TRUE(store.write("Position", "X", "300")) << "the write is reported as failed";
    ASSERT_FALSE(store.keptAside().isEmpty());
    QFile aside(store.keptAside());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damagedText);
    QSettings onDisk(file(), QSettings::IniFormat);
    EXPECT_EQ(onDisk.value("Function/Function").toString(), QStringLiteral("2"));
    EXPECT_EQ(onDisk.value("Optionen/Alarm").toString(), QStringLiteral("1"));
    EXPECT_EQ(onDisk.value("Position/X").toString(), QStringLiteral("300"));
    EXPECT_TRUE(store.write("Position", "Y", "150"));
}

TEST_F(QtSettingsBackendTest, AFailedWriteDoesNotFailTheNextOnceTheFileCanBeWritten) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Vekta_Devur.conf")));
    QtSettingsBackend store(0);
    EXPECT_FALSE(store.write("Optionen", "Alarm", "1"));
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("Vekta_Devur.conf")));
    EXPECT_TRUE(store.write("Optionen", "SSaver", "1"));
    // The value that could not be saved before goes to the file with it.
    QSettings onDisk(file(), QSettings::IniFormat);
    EXPECT_EQ(onDisk.value("Optionen/Alarm").toString(), QStringLiteral("1"));
    EXPECT_EQ(onDisk.value("Optionen/SSaver").toString(), QStringLiteral("1"));
}

// ---- Things that must not be opened, in the place of the file or its lock ----

// Makes something at `path` that is no regular file.
struct NotAFile {
    const char* name;
    std::function<bool(const QByteArray& path)> make;
};

void PrintTo(const NotAFile& c, std::ostream* os) {
    *os << c.name;
}

bool makeSocket(const QByteArray& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

const NotAFile kNotAFile[] = {
    {"Fifo", [](const QByteArray& p) { return ::mkfifo(p.constData(), 0600) == 0; }},
    {"Socket", makeSocket},
    {"LinkLoop", [](const QByteArray& p) { return ::symlink(p.constData(), p.constData()) == 0; }},
    {"DanglingLink",
     [](const QByteArray& p) {
         return ::symlink((p + ".nowhere").constData(), p.constData()) == 0;
     }},
    // A link to a device rather than a device node, which only root may make.
    {"LinkToADevice",
     [](const QByteArray& p) { return ::symlink("/dev/null", p.constData()) == 0; }},
};

class NotAFileTest : public QtSettingsBackendTest,
                     public ::testing::WithParamInterface<std::tuple<NotAFile, const char*>> {};

// A FIFO there would hold the store up in open() for good, the lock file
// too (QLockFile reads a lock file it could not create).
TEST_P(NotAFileTest, IsMovedAsideUntouchedAndTheStoreWritesAFreshFile) {
    const auto& [kind, suffix] = GetParam();
    const QString path = file() + QLatin1String(suffix);
    const QByteArray native = QFile::encodeName(path);
    ASSERT_TRUE(kind.make(native));
    struct stat before {};
    ASSERT_EQ(::lstat(native.constData(), &before), 0);

    QtSettingsBackend store(0);
    EXPECT_EQ(store.read("Position", "X"), std::nullopt);
    const SettingsEntry place[] = {{"Position", "X", "4500"}, {"Position", "Y", "3000"}};
    EXPECT_TRUE(store.writeAll(place));
    EXPECT_EQ(store.read("Position", "X"), "4500");

    // Moved, not opened or replaced: the same inode under a new name.
    const QStringList aside =
        QDir(dir.path())
            .entryList(
                {QStringLiteral("Vekta_Devur.conf%1.unreadable-*").arg(QLatin1String(suffix))},
                QDir::AllEntries | QDir::System | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(dir.filePath(aside.front())).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    QSettings onDisk(file(), QSettings::IniFormat);
    EXPECT_EQ(onDisk.value("Position/X").toString(), QStringLiteral("4500"));
    EXPECT_EQ(onDisk.value("Position/Y").toString(), QStringLiteral("3000"));
}

INSTANTIATE_TEST_SUITE_P(InThePlace, NotAFileTest,
                         ::testing::Combine(::testing::ValuesIn(kNotAFile),
                                            ::testing::Values("", ".lock")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::string(std::get<1>(info.param)).empty() ? "OfTheFile"
                                                                                  : "OfTheLock");
                         });

// Something put in the file's place while the program runs is moved aside
// before the next write, which stores everything the program holds.
TEST_F(QtSettingsBackendTest, AFifoPutThereWhileRunningIsMovedAsideAndTheValuesStay) {
    QtSettingsBackend store(0);
    ASSERT_TRUE(store.write("Function", "Function", "2"));
    ASSERT_TRUE(QFile::remove(file()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    EXPECT_EQ(store.read("Function", "Function"), "2");
    EXPECT_TRUE(store.write("Optionen", "OnTop", "1"));
    QSettings onDisk(file(), QSettings::IniFormat);
    EXPECT_EQ(onDisk.value("Function/Function").toString(), QStringLiteral("2"));
    EXPECT_EQ(onDisk.value("Optionen/OnTop").toString(), QStringLiteral("1"));
}

// Where the FIFO cannot be moved (a file system mounted read-only), nothing
// opens it: the values stay in memory and writes fail until the way is
// clear, and then the next write stores all of them.
TEST_F(QtSettingsBackendTest, AFifoThatCannotBeMovedHoldsTheValuesInMemoryUntilItIsGone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    const auto mount = [](const QStringList& arguments) {
        return QProcess::execute(QStringLiteral("mount"), arguments) == 0;
    };
    const QString folder = dir.filePath(QStringLiteral("mounted"));
    ASSERT_TRUE(QDir().mkpath(folder));
    if (!mount({"-t", "tmpfs", "-o", "size=64k", "tmpfs", folder}))
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {"-l", folder}); });
    const QString fifo = folder + QStringLiteral("/Vekta_Devur.conf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(mount({"-o", "remount,ro", folder}));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);

    QtSettingsBackend store(0);
    EXPECT_FALSE(store.write("Function", "Function", "3"));
    EXPECT_FALSE(store.write("Optionen", "OnTop", "1"));
    EXPECT_EQ(store.read("Function", "Function"), "3");

    ASSERT_TRUE(mount({"-o", "remount,rw", folder}));
    ASSERT_TRUE(QFile::remove(fifo));
    EXPECT_TRUE(store.write("Position", "X", "4500"));
    QSettings onDisk(fifo, QSettings::IniFormat);
    EXPECT_EQ(onDisk.value("Function/Function").toString(), QStringLiteral("3"));
    EXPECT_EQ(onDisk.value("Optionen/OnTop").toString(), QStringLiteral("1"));
    EXPECT_EQ(onDisk.value("Position/X").toString(), QStringLiteral("4500"));
}

// Another live process holds the lock (QLockFile: its lock file is never
// stale while the holder lives; the holder here is a lock of this process,
// which QLockFile treats the same). The wait for it keeps to its deadline,
// and a look at the file does not need the lock.
TEST_F(QtSettingsBackendTest, LockOfALiveHolderIsWaitedForWithinItsDeadlineOnly) {
    using namespace std::chrono_literals;
    QtSettingsBackend store(0);
    QLockFile held(file() + QStringLiteral(".lock"));
    ASSERT_TRUE(held.tryLock(0));
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(store.lockFree(150ms));
    EXPECT_GE(waited.elapsed(), 140);
    EXPECT_LT(waited.elapsed(), 1000);

    writeFile("[Optionen]\nAlarm=1\n");
    auto look = std::async(std::launch::async, [&] {
        const bool changed = store.takeInOutsideChange();
        return std::make_pair(changed, store.values());
    });
    if (look.wait_for(2s) != std::future_status::ready) {
        held.unlock();
        FAIL() << "the look at the file waited for the lock";
    }
    const auto [changed, values] = look.get();
    EXPECT_TRUE(changed);
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"Optionen/Alarm", "1"}}));

    held.unlock();
    EXPECT_TRUE(store.lockFree(0ms));
}

// The running program's store with the lock held by another process: the
// write returns at once and lands in the file once the lock is free. The
// store alone waits in its write for as long as the lock is held.
TEST_F(QtSettingsBackendTest, InTheBackgroundAHeldLockHoldsNoWriteUpAndTheValueLandsLater) {
    using namespace std::chrono_literals;
    writeFile("[Function]\nFunction=1\n");
    BackgroundSettings store([] { return std::make_unique<QtSettingsBackend>(); },
                             file().toStdString(), {500ms, 50ms, 50ms, 100ms, 100ms});
    ASSERT_TRUE(store.opened());
    EXPECT_EQ(store.read("Function", "Function"), "1");
    QLockFile held(file() + QStringLiteral(".lock"));
    ASSERT_TRUE(held.tryLock(0));
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(store.write("Function", "Function", "2"));
    EXPECT_LT(took.elapsed(), 150);
    EXPECT_EQ(store.read("Function", "Function"), "2");
    QThread::msleep(400);
    EXPECT_EQ(QSettings(file(), QSettings::IniFormat).value("Function/Function").toString(),
              QStringLiteral("1"));
    held.unlock();
    took.restart();
    while (took.elapsed() < 3000 &&
           QSettings(file(), QSettings::IniFormat).value("Function/Function").toString() !=
               QStringLiteral("2"))
        QThread::msleep(20);
    EXPECT_EQ(QSettings(file(), QSettings::IniFormat).value("Function/Function").toString(),
              QStringLiteral("2"));
    EXPECT_TRUE(store.finish(1s));
}

} // namespace
} // namespace vekta
