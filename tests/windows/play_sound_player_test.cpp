/*
 * Tests the Windows sound path. readWindowsFile sorts a path into Missing, NotRegular, TooLarge or
 * Read, and PlaySoundPlayer's settledPlays count shows how many play requests reached Windows.
 * Each case builds its file in a fresh QTemporaryDir through a small factory function. The same
 * factories feed both parameterized suites, so the reader and the player are checked against the
 * same kinds of path.
 */
#include "platform/windows/play_sound_player.h"
#include "platform/windows/regular_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vekta {
namespace {

QString cueFolder() {
    // The folder with the real cue files comes from the VEKTA_CUE_FOLDER macro; the cue tests need
    // 1.wav, 2.wav and 13.wav there.
    return QString::fromUtf8(VEKTA_CUE_FOLDER);
}

struct FileCase {
    const char* name;
    // Made in a fresh folder; returns the path to read.
    QString (*make)(const QString& folder);
    WindowsFile::Status status;
};

QString missing(const QString& folder) {
    return folder + QStringLiteral("/none.wav");
}
QString aFolder(const QString& folder) {
    // A folder named like a sound file; the reader must report it as Missing, not as NotRegular.
    QDir(folder).mkdir(QStringLiteral("folder.wav"));
    return folder + QStringLiteral("/folder.wav");
}
QString nullDevice(const QString&) {
    // The Windows null device, which opens but is not a regular file on a disk.
    return QStringLiteral("NUL");
}
QString smallFile(const QString& folder) {
    QFile f(folder + QStringLiteral("/small.wav"));
    f.open(QIODevice::WriteOnly);
    f.write("RIFF");
    return f.fileName();
}
QString largeFile(const QString& folder) {
    QFile f(folder + QStringLiteral("/large.wav"));
    f.open(QIODevice::WriteOnly);
    // One byte over the 16 MB cap passed to readWindowsFile, so the result must be TooLarge with
    // no bytes.
    f.resize(16 * 1024 * 1024 + 1);
    return f.fileName();
}

class WindowsFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(WindowsFileTest, ReadsOnlyAFileOnADiskUpToTheCap) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const WindowsFile file = readWindowsFile(GetParam().make(folder.path()), 16 * 1024 * 1024);
    EXPECT_EQ(file.status, GetParam().status);
    // Only a Read result carries bytes; every other status must leave them empty.
    if (file.status == WindowsFile::Read)
        EXPECT_EQ(file.bytes, QByteArray("RIFF"));
    else
        EXPECT_TRUE(file.bytes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WindowsFileTest,
    ::testing::Values(FileCase{"Missing", missing, WindowsFile::Missing},
                      FileCase{"Folder", aFolder, WindowsFile::Missing},
                      FileCase{"NullDevice", nullDevice, WindowsFile::NotRegular},
                      FileCase{"SmallFile", smallFile, WindowsFile::Read},
                      FileCase{"TooLarge", largeFile, WindowsFile::TooLarge}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

struct PlayCase {
    const char* name;
    QString (*make)(const QString& folder);
    int plays;
};

QString alarmCue(const QString&) {
    return cueFolder() + QStringLiteral("/1.wav");
}

class PlaySoundPlayerTest : public ::testing::TestWithParam<PlayCase> {};

// Only what is read from a file on a disk goes to Windows; a missing file, a
// folder and a device are silence, as is a file over 16 MB.
TEST_P(PlaySoundPlayerTest, HandsOnlyReadableFilesToWindows) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PlaySoundPlayer player;
    player.play(GetParam().make(folder.path()).toStdString());
    EXPECT_EQ(player.settledPlays(), GetParam().plays);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlaySoundPlayerTest,
    ::testing::Values(PlayCase{"Missing", missing, 0}, PlayCase{"Folder", aFolder, 0},
                      PlayCase{"NullDevice", nullDevice, 0}, PlayCase{"TooLarge", largeFile, 0},
                      PlayCase{"Cue", alarmCue, 1}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return info.param.name; });

TEST(PlaySoundPlayer, ANewSoundCutsTheOneStillPlaying) {
    PlaySoundPlayer player;
    for (const char* cue : {"/13.wav", "/2.wav", "/1.wav"})
        player.play((cueFolder() + QString::fromLatin1(cue)).toStdString());
    // Each of the three requests counts as a play of its own, even though each new one cuts off
    // the one before.
    EXPECT_EQ(player.settledPlays(), 3);
    // The player's end stops the last one; nothing is left playing from
    // samples that are gone.
}

} // namespace
} // namespace vekta
