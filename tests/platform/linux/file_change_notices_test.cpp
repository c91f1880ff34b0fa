#include "platform/linux/file_change_notices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace vekta {
namespace {

// Runs the event loop up to `ms` milliseconds; the number of notices.
int noticesWithin(FileChangeNotices& notices, const std::function<void()>& act, int ms = 2000) {
    int count = 0;
    const auto connection =
        QObject::connect(&notices, &FileChangeNotices::changed, [&] { ++count; });
    act();
    QElapsedTimer waited;
    waited.start();
    while (count == 0 && waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QObject::disconnect(connection);
    return count;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Notices come for the file whichever way it changes, and not for its
// neighbours in the folder.
TEST(FileChangeNoticesTest, TellsOfChangesToTheFileAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vekta_Devur.conf"));
    FileChangeNotices notices;
    ASSERT_TRUE(notices.watch(path.toStdString()));

    EXPECT_EQ(
        noticesWithin(
            notices, [&] { writeFile(dir.filePath(QStringLiteral("other.conf")), "x"); }, 300),
        0)
        << "told of another file";
    EXPECT_GT(noticesWithin(notices, [&] { writeFile(path, "[Function]\nFunction=2\n"); }), 0)
        << "a write in place";
    EXPECT_GT(noticesWithin(notices,
                            [&] {
                                // Written aside and moved into its name, as editors and
                                // QSettings do.
                                QSaveFile file(path);
                                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                file.write("[Function]\nFunction=3\n");
                                ASSERT_TRUE(file.commit());
                            }),
              0)
        << "a file moved into its name";
    EXPECT_GT(noticesWithin(notices, [&] { QFile::remove(path); }), 0) << "the file removed";
}

// A folder that does not exist yet cannot be watched; once it does, it
// can. A folder that goes away ends the notices, and says so.
TEST(FileChangeNoticesTest, AFolderThatComesOrGoesIsToldOf) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("config"));
    const std::string path = (folder + QStringLiteral("/Vekta_Devur.conf")).toStdString();
    FileChangeNotices notices;
    EXPECT_FALSE(notices.watch(path));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(notices.watch(path));

    EXPECT_GT(noticesWithin(notices, [&] { QDir(folder).removeRecursively(); }), 0);
    EXPECT_FALSE(notices.watch(path)) << "watched a folder that is gone";
}

// Where changes could come unseen, no notices are promised: a file that is
// a link to another folder changes there.
TEST(FileChangeNoticesTest, AFileThatIsALinkElsewhereIsNotWatched) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
    const QString target = dir.filePath(QStringLiteral("elsewhere/Vekta_Devur.conf"));
    writeFile(target, "[Function]\nFunction=1\n");
    const QString link = dir.filePath(QStringLiteral("Vekta_Devur.conf"));
    ASSERT_TRUE(QFile::link(target, link));
    FileChangeNotices notices;
    EXPECT_FALSE(notices.watch(link.toStdString()));
}

} // namespace
} // namespace vekta
