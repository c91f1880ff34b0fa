/*
 * Checks the Qt settings store against a real file in a temporary folder. It checks that values
 * read back as the same text and that hand edits are seen. Unreadable or damaged files must be
 * kept aside in a copy before anything is written over them. A write that fails must report false
 * while its value reaches the file with the next write that succeeds.
 */
#include "platform/qt_settings_backend.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vekta {
namespace {

// Points the store at a fresh configuration folder for each test.
class QtSettingsBackendTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("Vekta_Devur.conf")); }

    // Redirects the user-scope native path of QSettings to this test's temporary folder before
    // each test, so every store built in the test works on the file that file() names.
    void SetUp() override {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    }
    // Replaces the store's file behind its back; the QFile closes when it goes out of scope, so
    // the content is on disk before the next line reads it.
    void writeFile(const QByteArray& content) {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
};

TEST_F(QtSettingsBackendTest, ValuesReadBackAsTheSameTextCommasIncluded) {
    {
        QtSettingsBackend store(0);
        // Each write replaces the one before, so the read below sees only the last text, with its
        // spaces kept.
        for (const char* text : {"1,5", "12:00:00", "a, b,c", "Über", " 7 "})
            EXPECT_TRUE(store.write("Optionen", "Alarmzeit", text));
        EXPECT_EQ(store.read("Optionen", "Alarmzeit"), " 7 ");
        EXPECT_TRUE(store.write("Position", "X", "1,5"));
    }
    // A new store reads the file the first one left: X comes back with its comma, and Y, never
    // written, is absent.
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
    // An empty keptAside path shows the hand-written list was read, not set aside as unreadable.
    EXPECT_TRUE(store.keptAside().isEmpty());
    // The same store, built with 0, sees the rewritten file on its next reads.
    writeFile("[Position]\nX=300\n[Optionen]\nAlarm=1\n");
    EXPECT_EQ(store.read("Position", "X"), "300");
    EXPECT_EQ(store.read("Optionen", "Alarm"), "1");
}

TEST_F(QtSettingsBackendTest, WriteReportsFailureWhenAFolderStandsInTheFilesPlace) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Vekta_Devur.conf")));
    QtSettingsBackend store(0);
    EXPECT_FALSE(store.write("Optionen", "Alarm", "1"));
    EXPECT_EQ(store.read("Function", "Function"), std::nullopt);
}

TEST_F(QtSettingsBackendTest, UnreadableFileIsKeptAsideBeforeAnyWrite) {
    // The length is given because the bytes hold a zero, at which the text would otherwise end;
    // the copy kept aside must match all 37 bytes.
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

    // The write after the hand edit succeeds: the damaged text goes to the kept-aside copy, and
    // the file then holds the earlier values plus the new one.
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
    // With the folder gone the file can be made, so the next write succeeds.
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("Vekta_Devur.conf")));
    EXPECT_TRUE(store.write("Optionen", "SSaver", "1"));
    // The value that could not be saved before goes to the file with it.
    QSettings onDisk(file(), QSettings::IniFormat);
    EXPECT_EQ(onDisk.value("Optionen/Alarm").toString(), QStringLiteral("1"));
    EXPECT_EQ(onDisk.value("Optionen/SSaver").toString(), QStringLiteral("1"));
}

} // namespace
} // namespace vekta
