// The real sound player: what it makes of the files it is given, and how it
// behaves without a sound server. Nothing here makes a sound: the player runs
// either on files it refuses or in a child process cut off from every server.

#include "platform/linux/wave_file.h"
#include "platform/pulse/pulse_sound_player.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vekta {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(PulseSoundPlayer, FilesWithoutSoundStartNoPlayback) {
    QTemporaryDir dir;
    writeFile(dir.filePath("empty.wav"), {});
    writeFile(dir.filePath("text.wav"), "not a sound");
    QDir().mkpath(dir.filePath("folder.wav"));

    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.wav")).constData(), 0600), 0);
    PulseSoundPlayer player;

    for (const char* name : {"missing.wav", "empty.wav", "text.wav", "folder.wav", "fifo.wav"}) {
        player.play(dir.filePath(name).toStdString());
        EXPECT_EQ(player.settledSounds(), 0) << name;
    }
}

// Runs the player in a child process that finds no sound server: no server
// socket where it looks, and no starting one of its own.
class NoSoundServerTest : public ::testing::Test {
  protected:
    QTemporaryDir home;

    struct Run {
        bool finished;
        int exitCode;
        QStringList errorLines;
    };

    Run play(const QStringList& files) {
        QDir(home.path()).mkpath("runtime");
        QFile::setPermissions(home.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(home.filePath("client.conf"), "autospawn = no\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("PULSE_SERVER");
        env.remove("PULSE_RUNTIME_PATH");
        env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        env.insert("HOME", home.path());
        env.insert("PULSE_CLIENTCONFIG", home.filePath("client.conf"));
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        env.insert("QT_QPA_PLATFORM", "offscreen");

        QProcess child;
        child.setProcessEnvironment(env);
        child.start(VEKTA_PLAY_CUE, QStringList{"--interval", "50", "--linger", "100"} + files);
        // A generous bound that only a hanging player exceeds.
        const bool finished = child.waitForFinished(15000);
        if (!finished)
            child.kill();
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        return {finished, child.exitCode(), errors.split('\n', Qt::SkipEmptyParts)};
    }
};

TEST_F(NoSoundServerTest, CuesAreSilentWithOneLineOnStderr) {
    const QString cue = QString(VEKTA_CUE_FOLDER) + "/2.wav";

    const Run run = play({cue, cue, QString(VEKTA_CUE_FOLDER) + "/1.wav", cue});

    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errorLines.size(), 1) << run.errorLines.join("\n").toStdString();
}

TEST_F(NoSoundServerTest, OversizedFileIsRefusedWithOneLineOnStderr) {
    const QString big = home.filePath("big.wav");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(WaveFile::kMaxBytes + 1);
    }

    const Run run = play({big, big, big});

    EXPECT_TRUE(run.finished);
    ASSERT_EQ(run.errorLines.size(), 1) << run.errorLines.join("\n").toStdString();
    EXPECT_TRUE(run.errorLines.front().contains("16 MB"));
}

} // namespace
} // namespace vekta
