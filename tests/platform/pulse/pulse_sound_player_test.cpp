// The real sound player: what it makes of the files it is given, and how it
// behaves without a sound server. Nothing here makes a sound: the player runs
// either on files it refuses or in a child process cut off from every server.

#include "platform/pulse/pulse_sound_player.h"
#include "platform/qt/wave_file.h"

#include "fakes/test_case_name.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sys/stat.h>

namespace vekta {
namespace {

// A 16-bit mono wave file at 8000 Hz whose data chunk declares `declared`
// bytes, holds `samples`, and is followed by `trailing` bytes.
QByteArray waveBytes(quint32 declared, const QByteArray& samples, const QByteArray& trailing = {}) {
    auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto u16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const QByteArray fmt = u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) + u16(16);
    const QByteArray body =
        "WAVE" + QByteArray("fmt ") + u32(16) + fmt + "data" + u32(declared) + samples + trailing;
    return "RIFF" + u32(body.size()) + body;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct WaveCase {
    const char* rule;
    std::function<void(const QString& path)> make;
    WaveFile::Status status;
    qsizetype sampleBytes;
};

void PrintTo(const WaveCase& c, std::ostream* os) {
    *os << c.rule;
}

class ReadWaveFileTest : public ::testing::TestWithParam<WaveCase> {};

TEST_P(ReadWaveFileTest, FindsWhatTheFileHolds) {
    QTemporaryDir dir;
    const QString path = dir.filePath("2.wav");
    GetParam().make(path);

    const WaveFile wave = readWaveFile(path);

    EXPECT_EQ(wave.status, GetParam().status) << GetParam().rule;
    EXPECT_EQ(wave.samples.size(), GetParam().sampleBytes) << GetParam().rule;
}

const QByteArray kSamples(400, '\x10'); // 200 frames

INSTANTIATE_TEST_SUITE_P(
    Files, ReadWaveFileTest,
    ::testing::Values(
        WaveCase{"a missing file is not there", [](const QString&) {}, WaveFile::Missing, 0},
        WaveCase{"a folder named like the file cannot be opened",
                 [](const QString& p) { QDir().mkpath(p); }, WaveFile::Missing, 0},
        // A FIFO would hold the reader up in open() until someone writes.
        WaveCase{"a FIFO is never opened",
                 [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); },
                 WaveFile::NotAFile, 0},
        WaveCase{"a link to a device is never opened",
                 [](const QString& p) { QFile::link(QStringLiteral("/dev/zero"), p); },
                 WaveFile::NotAFile, 0},
        WaveCase{"a link to nothing is no file",
                 [](const QString& p) { QFile::link(p + QStringLiteral(".gone"), p); },
                 WaveFile::NotAFile, 0},
        WaveCase{"an empty file holds no sound", [](const QString& p) { writeFile(p, {}); },
                 WaveFile::NotPlayable, 0},
        WaveCase{"text is no wave", [](const QString& p) { writeFile(p, QByteArray(5000, 'x')); },
                 WaveFile::NotPlayable, 0},
        WaveCase{"a wave header without samples holds no sound",
                 [](const QString& p) { writeFile(p, waveBytes(0, {})); }, WaveFile::NotPlayable,
                 0},
        WaveCase{"a file over 16 MB is refused",
                 [](const QString& p) {
                     QFile f(p);
                     ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                     f.resize(WaveFile::kMaxBytes + 1); // sparse: nothing is written
                 },
                 WaveFile::TooLarge, 0},
        WaveCase{"a wave file is read whole",
                 [](const QString& p) { writeFile(p, waveBytes(400, kSamples)); },
                 WaveFile::Playable, 400},
        WaveCase{"the samples end where the data chunk ends",
                 [](const QString& p) {
                     writeFile(p, waveBytes(400, kSamples, "LIST" + QByteArray(4, '\0')));
                 },
                 WaveFile::Playable, 400},
        WaveCase{"a data chunk longer than the file plays what is there",
                 [](const QString& p) { writeFile(p, waveBytes(100000, kSamples)); },
                 WaveFile::Playable, 400},
        WaveCase{"a cut-off last frame is left out",
                 [](const QString& p) { writeFile(p, waveBytes(401, kSamples + 'z')); },
                 WaveFile::Playable, 400}),
    [](const auto& info) { return test::testCaseName(info.param.rule); });

TEST(ReadWaveFile, ReadsTheGeneratedCues) {
    for (const char* name : {"1.wav", "13.wav", "2.wav"}) {
        const QString path = QString(VEKTA_CUE_FOLDER) + "/" + name;
        const WaveFile wave = readWaveFile(path);
        ASSERT_EQ(wave.status, WaveFile::Playable) << name;
        EXPECT_EQ(wave.format.sampleRate(), 44100) << name;
        EXPECT_EQ(wave.format.channelCount(), 1) << name;
        EXPECT_EQ(wave.format.sampleFormat(), QAudioFormat::Int16) << name;
        EXPECT_EQ(wave.samples.size(), QFile(path).size() - 44) << name;
    }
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
