#include "platform/qt/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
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
