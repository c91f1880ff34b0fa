#include "platform/linux/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vekta {
namespace {

// Sets an environment variable for the test's span, or removes it.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const QByteArray* value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnvironment() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

  private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QByteArray runtime = QFile::encodeName(dir.filePath(QStringLiteral("runtime")));
    QString key = dir.filePath(QStringLiteral("Vekta_Devur.conf"));

    SingleInstanceTest() { QDir().mkdir(QString::fromLocal8Bit(runtime)); }
};

// Mended: the socket lay in the shared temporary folder under a name anyone
// could take first, and followed TMPDIR. Now the second start finds the first
// one whatever TMPDIR says, in the session's runtime folder.
TEST_F(SingleInstanceTest, ASecondStartHandsOverWhateverTmpdirSays) {
    ::chmod(runtime.constData(), 0700);
    const ScopedEnvironment inRuntime("XDG_RUNTIME_DIR", &runtime);
    const QByteArray tmpA = QFile::encodeName(dir.filePath(QStringLiteral("a")));
    const QByteArray tmpB = QFile::encodeName(dir.filePath(QStringLiteral("b")));
    SingleInstance first(key);
    {
        const ScopedEnvironment tmp("TMPDIR", &tmpA);
        EXPECT_FALSE(first.handOverToRunningInstance());
    }
    EXPECT_EQ(QFileInfo(first.socketPath()).absolutePath(), QString::fromLocal8Bit(runtime));
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    {
        const ScopedEnvironment tmp("TMPDIR", &tmpB);
        SingleInstance second(key);
        EXPECT_TRUE(second.handOverToRunningInstance()) << "a second clock started";
    }
    EXPECT_TRUE(asked.wait(2000)) << "the running clock was not asked to come forward";

    // Another settings file is another clock.
    SingleInstance other(dir.filePath(QStringLiteral("other.conf")));
    EXPECT_FALSE(other.handOverToRunningInstance());
}

// A clock killed outright leaves its socket behind: the next start takes
// the place and is found by the one after; the socket goes with the clock
// that made it, and only with that one.
TEST_F(SingleInstanceTest, AStaleSocketIsReplacedAndTheSocketGoesWithItsClock) {
    ::chmod(runtime.constData(), 0700);
    const ScopedEnvironment inRuntime("XDG_RUNTIME_DIR", &runtime);
    const QString path = SingleInstance(key).socketPath();
    {
        // Bound and closed without ever listening: what a killed clock leaves.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
        std::copy(name.begin(), name.end(), address.sun_path);
        ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
    }
    auto first = std::make_unique<SingleInstance>(key);
    EXPECT_FALSE(first->handOverToRunningInstance()) << "the stale socket was taken for a clock";
    QSignalSpy asked(first.get(), &SingleInstance::activationRequested);
    EXPECT_TRUE(SingleInstance(key).handOverToRunningInstance()) << "the new clock is not found";
    EXPECT_TRUE(asked.wait(2000));

    // A clock that took the place meanwhile keeps it when the first one ends.
    ASSERT_TRUE(QFile::remove(path));
    auto second = std::make_unique<SingleInstance>(key);
    EXPECT_FALSE(second->handOverToRunningInstance());
    first.reset();
    EXPECT_TRUE(QFileInfo::exists(path)) << "the ending clock removed another clock's socket";
    EXPECT_TRUE(SingleInstance(key).handOverToRunningInstance());
    second.reset();
    EXPECT_FALSE(QFileInfo::exists(path)) << "the socket outlived its clock";
}

// Without a private runtime folder the socket goes to a folder of the
// user's own, made 0700; a folder under that name that others may write to
// is not used.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderAFolderOfTheUsersAloneIsUsed) {
    ::chmod(runtime.constData(), 0755); // not private: not used
    const ScopedEnvironment open("XDG_RUNTIME_DIR", &runtime);
    const QByteArray cache = QFile::encodeName(dir.filePath(QStringLiteral("cache")));
    const ScopedEnvironment inCache("XDG_CACHE_HOME", &cache);
    const QString inTmp = QStringLiteral("/tmp/vekta-dezez-%1").arg(::getuid());
    const bool hadTmpFolder = QFileInfo::exists(inTmp);
    {
        SingleInstance instance(key);
        EXPECT_FALSE(instance.handOverToRunningInstance());
        EXPECT_EQ(QFileInfo(instance.socketPath()).absolutePath(), inTmp);
        EXPECT_EQ(modeOf(inTmp), 0700u);
    }
    if (!hadTmpFolder) {
        // Someone made the name in /tmp open to all: the cache is used.
        ASSERT_EQ(::chmod(QFile::encodeName(inTmp).constData(), 0777), 0);
        SingleInstance instance(key);
        EXPECT_FALSE(instance.handOverToRunningInstance());
        EXPECT_EQ(QFileInfo(instance.socketPath()).absolutePath(),
                  QString::fromLocal8Bit(cache) + QStringLiteral("/vekta-dezez"));
        EXPECT_EQ(modeOf(QString::fromLocal8Bit(cache) + QStringLiteral("/vekta-dezez")), 0700u);
        QDir(inTmp).removeRecursively();
    }
}

} // namespace
} // namespace vekta
