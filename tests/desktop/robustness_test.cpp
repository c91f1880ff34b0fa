// Bad input and faults of the environment, against the real program on the
// private desktop: broken setting values and files, broken sound files,
// missing services, signals while a modal screen, a dialog or the menu is up,
// a second start and a screen that shrinks under the clock. In every case the
// program must run on (or, without any display, end with one line), keep the
// user's settings and leave nothing behind.
//
// Tests whose names begin with NoWm, NoAudio, NoTray and ScreenResize need a
// session of their own (see CMakeLists.txt).

#include "clock_menu.h"
#include "desktop_harness.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <pwd.h>
#include <random>
#include <unistd.h>

#ifndef VEKTA_X11_PROBE
#error "VEKTA_X11_PROBE must name the x11-probe tool (tests/desktop/tools)"
#endif

namespace vekta::desktop {
namespace {

// Keeps the last screenshot and prints the programs' output when a test fails.
class RobustTest : public ::testing::Test {
  protected:
    ClockProcess& start(const LaunchOptions& how) {
        programs_.push_back(std::make_unique<ClockProcess>(how));
        EXPECT_TRUE(programs_.back()->started()) << "could not start " << how.program.toStdString();
        return *programs_.back();
    }
    QImage grab() {
        lastShot_ = screenshot();
        return lastShot_;
    }
    void TearDown() override {
        if (HasFailure()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const QString name = QStringLiteral("%1.%2")
                                     .arg(QString::fromUtf8(info->test_suite_name()),
                                          QString::fromUtf8(info->name()))
                                     .replace(QLatin1Char('/'), QLatin1Char('_'));
            if (!lastShot_.isNull() && QDir().mkpath(QStringLiteral("desktop-failures")))
                lastShot_.save(QStringLiteral("desktop-failures/%1.png").arg(name));
            for (const auto& program : programs_)
                std::cerr << "output of PID " << program->pid() << ":\n"
                          << program->output().left(4000).toStdString() << "\n";
        }
        programs_.clear();
    }

  private:
    std::vector<std::unique_ptr<ClockProcess>> programs_;
    QImage lastShot_;
};

// ---- What the clock window shows --------------------------------------------

constexpr QSize kClockSize(162, 36); // 2425 x 545 twips at 15 twips to the pixel

int px(int twips) {
    return static_cast<int>(std::nearbyint(twips / 15.0));
}

QSize screenSize() {
    const auto info = runCommand(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const QString text = QString::fromLocal8Bit(info.out);
    const auto field = [&](const char* label) {
        const QRegularExpression re(
            QStringLiteral("^\\s*%1:\\s*(\\d+)\\s*$").arg(QLatin1String(label)),
            QRegularExpression::MultilineOption);
        return re.match(text).captured(1).toInt();
    };
    return {field("Width"), field("Height")};
}

QPoint centredOnScreen() {
    const QSize screen = screenSize();
    return {(screen.width() - kClockSize.width()) / 2, (screen.height() - kClockSize.height()) / 2};
}

enum class Reading { None, Time, Date, Stardate };

const char* nameOf(Reading r) {
    switch (r) {
    case Reading::Time:
        return "time";
    case Reading::Date:
        return "date";
    case Reading::Stardate:
        return "stardate";
    case Reading::None:
        break;
    }
    return "no reading";
}

// The separators sit at fixed places in each reading's row ("hh:mm:ss",
// "dd.mm.yyyy", "#####.####"), and their pictures are fixed blocks no digit
// matches, so they tell the reading from a screenshot whatever the digits.
bool separatorAt(const QImage& shot, QPoint window, int leftTwips, char c) {
    static const QImage colon = glyphPicture(':');
    static const QImage dot = glyphPicture('.');
    const QImage& glyph = c == ':' ? colon : dot;
    // The panel is 50 twips inside the window, the glyphs 10 twips inside it.
    const QPoint at = window + QPoint(px(50) + px(leftTwips), px(50) + px(10));
    return samePixels(shot.copy(QRect(at, glyph.size())), glyph);
}

Reading readingIn(const QImage& shot, QPoint window) {
    if (shot.isNull())
        return Reading::None;
    if (separatorAt(shot, window, 1455, ':') && separatorAt(shot, window, 1890, ':'))
        return Reading::Time;
    if (separatorAt(shot, window, 1205, '.') && separatorAt(shot, window, 1600, '.'))
        return Reading::Date;
    if (separatorAt(shot, window, 1620, '.'))
        return Reading::Stardate;
    return Reading::None;
}

// Screenshots until the window at `window` shows `wanted`; the reading seen
// last either way.
Reading waitForReading(QPoint window, Reading wanted, Millis deadline = 3s) {
    Reading seen = Reading::None;
    waitUntil(
        [&] {
            seen = readingIn(screenshot(), window);
            return seen == wanted;
        },
        deadline);
    return seen;
}

// The seconds of the time row change: the window is redrawn, so its event
// loop runs.
bool secondsMove(QPoint window, Millis deadline = 3s) {
    const QRect seconds(window + QPoint(px(50) + px(2025), px(50) + px(10)), QSize(px(270), 29));
    const QImage first = screenshot().copy(seconds);
    return waitUntil([&] { return !samePixels(screenshot().copy(seconds), first); }, deadline);
}

bool onTop(WindowId window) {
    return windowProperty(window, QStringLiteral("_NET_WM_STATE"))
        .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

// Opaque pixels of the pointer's picture now; 0 for a hidden pointer, -1
// when the probe failed.
int pointerOpaquePixels() {
    const auto probe = runCommand(QStringLiteral(VEKTA_X11_PROBE), {QStringLiteral("cursor")});
    const auto match =
        QRegularExpression(QStringLiteral("^opaque (\\d+)")).match(QString::fromLatin1(probe.out));
    return probe.ok() && match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A left click on the round button, 3 to 33 px from the window's left.
void clickButton(QPoint window) {
    xdotool({QStringLiteral("mousemove"), QString::number(window.x() + 18),
             QString::number(window.y() + 18), QStringLiteral("click"), QStringLiteral("1")});
}

// ---- Settings files -----------------------------------------------------------

QVariant settingIn(const QString& path, const QString& key) {
    return QSettings(path, QSettings::IniFormat).value(key);
}

// Files kept aside beside the settings file, newest name last.
QStringList keptAside(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("Vekta_Devur.conf.unreadable-*")}, QDir::Files,
                                  QDir::Name);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a file, also of one its owner may not read (mode 000): the
// owner may give it the right back for a moment.
QByteArray readAnyway(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.isReadable())
        return fileBytes(path);
    const auto mode = QFile::permissions(path);
    QFile::setPermissions(path, mode | QFileDevice::ReadOwner);
    const QByteArray bytes = fileBytes(path);
    QFile::setPermissions(path, mode);
    return bytes;
}

const QRegularExpression
    kAsideName(QStringLiteral("^Vekta_Devur\\.conf\\.unreadable-\\d{8}-\\d{6}(-\\d+)?$"));

// ============================================================================
// Bad setting values: every key of the table holds the same bad value.
// ============================================================================

enum class Place { Origin, Centred };

struct BadValue {
    const char* name;
    QByteArray text;      // what stands after "=" for every key
    QByteArray alarmTime; // for "Alarmzeit"; the same text when empty
    Reading reading;      // shown after start-up
    Place place;
    bool onTop;
    bool keptAside; // the file as a whole cannot be read without loss
};

void PrintTo(const BadValue& value, std::ostream* os) {
    *os << value.name;
}

QByteArray settingsWithEveryKey(const QByteArray& value, const QByteArray& alarmTime) {
    QByteArray text = "[Function]\nFunction=" + value + "\n\n[Position]\n";
    for (const char* key : {"X", "Y", "XBackup", "YBackup"})
        text += QByteArray(key) + "=" + value + "\n";
    text += "\n[Optionen]\nOnTop=" + value + "\nAlarm=" + value +
            "\nAlarmzeit=" + (alarmTime.isEmpty() ? value : alarmTime) + "\nSSaver=" + value +
            "\nSSaverTime=" + value + "\n";
    return text;
}

// A value that is not a number leads the position through both checks to
// the backup, which is no number either, so the window keeps its start-up
// place, centred; "OnTop" that is not a number switches on-top on; a
// "Function" outside 1 to 3 shows the time. A number far off the screen
// sends the window to the screen's top-left corner.
const std::vector<BadValue> kBadValues{
    {"Empty", "", {}, Reading::Time, Place::Centred, true, false},
    {"Blanks", "\"   \"", {}, Reading::Time, Place::Centred, true, false},
    {"Letters", "abc", {}, Reading::Time, Place::Centred, true, false},
    {"Negative", "-4500", {}, Reading::Time, Place::Origin, false, false},
    // 2.5 rounds to the even 2: the date. 2.5 twips are 0 px.
    {"Fractional", "2.5", {}, Reading::Date, Place::Origin, false, false},
    {"Huge", "99999999999999999999", {}, Reading::Time, Place::Origin, false, false},
    {"BeyondDouble", "1e309", {}, Reading::Time, Place::Centred, true, false},
    {"NaN", "NaN", {}, Reading::Time, Place::Centred, true, false},
    {"Comma", "1,5", {}, Reading::Time, Place::Centred, true, false},
    // A megabyte of text in the key compared on every alarm tick; the other
    // keys hold a number of 4000 digits, too large for any type. Together
    // still under the size beyond which a file is not taken for ours.
    {"OneMegabyte", QByteArray(4000, '9'), QByteArray(1000 * 1000, 'x'), Reading::Time,
     Place::Centred, true, false},
    // The file cannot be read without loss: kept aside, defaults.
    {"InvalidUtf8", "\xff\xfe\xc3\x28", {}, Reading::Time, Place::Origin, false, true},
    // Unquoted, QSettings reads it as a list of two.
    {"List", "a, b", {}, Reading::Time, Place::Centred, true, false},
};

class RobustSettingsValues : public RobustTest, public ::testing::WithParamInterface<BadValue> {};

TEST_P(RobustSettingsValues, ClockRunsShowsAReadingOnScreenAndKeepsTheValues) {
    const BadValue& bad = GetParam();
    const QByteArray original = settingsWithEveryKey(bad.text, bad.alarmTime);
    LaunchOptions how;
    how.settingsText = original;
    ClockProcess& clock = start(how);
    QElapsedTimer running;
    running.start();
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no clock window appeared";

    const QPoint expected = bad.place == Place::Origin ? QPoint(0, 0) : centredOnScreen();
    const QRect geometry = windowGeometry(*window);
    EXPECT_EQ(geometry.topLeft(), expected);
    EXPECT_TRUE(QRect(QPoint(0, 0), screenSize()).contains(geometry))
        << "the window is not wholly on the screen";
    EXPECT_EQ(nameOf(waitForReading(geometry.topLeft(), bad.reading)), nameOf(bad.reading));
    if (bad.onTop) {
        EXPECT_TRUE(waitUntil([&] { return onTop(*window); }, 2s)) << "not on top";
    }

    // It keeps running for a second, then ends on SIGTERM.
    QThread::msleep(std::max<qint64>(0, 1000 - running.elapsed()));
    ASSERT_TRUE(clock.isRunning()) << "the program ended by itself";
    if (!bad.onTop) {
        EXPECT_FALSE(onTop(*window)) << "on top, though the value is a number other than 1";
    }
    ASSERT_TRUE(clock.signalAndWait(SIGTERM, 5s)) << "did not end within 5 s of SIGTERM";
    EXPECT_EQ(clock.exitCode(), 0);

    // Shutdown stored the place as numbers; start-up the backup.
    const QString path = clock.settingsPath();
    const QString x = QString::number(expected.x() * 15);
    const QString y = QString::number(expected.y() * 15);
    EXPECT_EQ(settingIn(path, QStringLiteral("Position/X")).toString(), x);
    EXPECT_EQ(settingIn(path, QStringLiteral("Position/Y")).toString(), y);
    EXPECT_EQ(settingIn(path, QStringLiteral("Position/XBackup")).toString(), x);
    EXPECT_EQ(settingIn(path, QStringLiteral("Position/YBackup")).toString(), y);

    const QStringList aside = keptAside(clock.configHome());
    if (bad.keptAside) {
        ASSERT_EQ(aside.size(), 1) << "the unreadable file was not kept aside once";
        EXPECT_TRUE(kAsideName.match(aside.front()).hasMatch()) << aside.front().toStdString();
        EXPECT_EQ(fileBytes(clock.configHome() + QLatin1Char('/') + aside.front()), original)
            << "the file kept aside is not the original";
        const QStringList lines = clock.outputLines();
        ASSERT_EQ(lines.size(), 1) << clock.output().toStdString();
        EXPECT_TRUE(lines.front().contains(aside.front())) << "stderr does not say where";
        return;
    }
    EXPECT_TRUE(aside.isEmpty()) << "a readable file was kept aside";
    EXPECT_EQ(clock.output(), QString()) << "the program wrote to stdout or stderr";

    // Nothing the program did not set itself was changed or lost when it
    // rewrote the file; "OnTop" was written again only when it switched on.
    QTemporaryDir before;
    const QString beforePath = before.filePath(QStringLiteral("before.conf"));
    {
        QFile file(beforePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    QStringList kept{QStringLiteral("Function/Function"), QStringLiteral("Optionen/Alarm"),
                     QStringLiteral("Optionen/Alarmzeit"), QStringLiteral("Optionen/SSaver"),
                     QStringLiteral("Optionen/SSaverTime")};
    if (!bad.onTop)
        kept << QStringLiteral("Optionen/OnTop");
    for (const QString& key : kept)
        EXPECT_EQ(settingIn(path, key), settingIn(beforePath, key))
            << key.toStdString() << " changed";
    if (bad.onTop) {
        EXPECT_EQ(settingIn(path, QStringLiteral("Optionen/OnTop")).toString(),
                  QStringLiteral("1"));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKey, RobustSettingsValues, ::testing::ValuesIn(kBadValues),
                         [](const auto& info) { return std::string(info.param.name); });

// ============================================================================
// Broken settings files and configuration folders.
// ============================================================================

struct FileFault {
    const char* name;
    // Prepares the fault in a fresh folder `root`: the environment of the
    // start (XDG_CONFIG_HOME, HOME) and the settings file the program should
    // use.
    std::function<void(const QString& root, LaunchOptions& how, QString& settingsPath)> prepare;
    bool keptAside;             // the file must be moved aside
    bool savesPlace;            // the position can be stored at shutdown
    bool needsNonRoot;          // permissions that do not stop root
    const char* says = nullptr; // a text the output must hold
};

// The user "nobody" takes over the folder, with a runtime folder of its own,
// so that a program started as nobody meets the fault's permissions.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Makes nobody the owner of the folder and everything in it; the modes stay.
void giveToNobody(const QString& root) {
    ::lchown(QFile::encodeName(root).constData(), kNobody, kNoGroup);
    QDirIterator all(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext())
        ::lchown(QFile::encodeName(all.next()).constData(), kNobody, kNoGroup);
}

// Why nobody could not run the program from folders made in the temporary
// folder, or nothing when it can: every folder above it must let others in.
std::optional<std::string> nobodyCannotReachTemporaryFolders() {
    if (::geteuid() != 0)
        return "starting the program as nobody needs root";
    for (QDir dir(QDir::tempPath());;) {
        const QFileInfo info(dir.absolutePath());
        if (!info.permission(QFileDevice::ExeOther))
            return "nobody cannot enter " + info.absoluteFilePath().toStdString() +
                   ", on the way to the temporary folder";
        if (!dir.cdUp())
            return std::nullopt;
    }
}

void handToNobody(const QString& root, LaunchOptions& how) {
    const QString runtime = root + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The build folder may lie below one only its owner may enter (a clone
    // in a private temporary folder, a home folder): nobody runs a copy.
    if (how.program == QStringLiteral(VEKTA_BINARY)) {
        const QString copy = root + QStringLiteral("/") + QFileInfo(how.program).fileName();
        if (QFile::copy(how.program, copy))
            how.program = copy;
    }
    giveToNobody(root);
    how.environment << QStringLiteral("XDG_RUNTIME_DIR=") + runtime;
    how.runAs = std::make_pair(kNobody, kNoGroup);
}

void PrintTo(const FileFault& fault, std::ostream* os) {
    *os << fault.name;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Settings in an ordinary configuration folder with the given text.
auto fileWith(QByteArray text) {
    return [text](const QString& root, LaunchOptions& how, QString& path) {
        path = root + QStringLiteral("/config/Vekta_Devur.conf");
        writeBytes(path, text);
        how.environment << QStringLiteral("XDG_CONFIG_HOME=") + root + QStringLiteral("/config");
    };
}

QByteArray binaryGarbage() {
    std::mt19937 random(7);
    QByteArray bytes(4096, '\0');
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

QByteArray tenMegabytes() {
    return "[Position]\nX=4500\n;" + QByteArray(10 * 1000 * 1000, 'x') + "\n";
}

const std::vector<FileFault> kFileFaults{
    {"BinaryGarbage", fileWith(binaryGarbage()), true, true, false},
    // Cut in the middle of a section name.
    {"Truncated", fileWith("[Function]\nFunction=3\n\n[Optionen]\nOnTop=1\n\n[Posi"), true, true,
     false},
    {"TenMegabytes", fileWith(tenMegabytes()), true, true, false},
    {"NulBytes", fileWith(QByteArray("[Position]\nX=4500\0\0\0\nY=3000\n", 30)), true, true, false},
    // A second unreadable file in the same second finds the name taken.
    {"AsideNameTaken",
     [](const QString& root, LaunchOptions& how, QString& path) {
         fileWith("[Position]\nX=4500\n[Posi")(root, how, path);
         const QDateTime now = QDateTime::currentDateTime();
         for (int s = -1; s <= 5; ++s)
             writeBytes(path + QStringLiteral(".unreadable-") +
                            now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss")),
                        "kept before\n");
     },
     true, true, false},
    {"FolderInItsPlace",
     [](const QString& root, LaunchOptions& how, QString& path) {
         path = root + QStringLiteral("/config/Vekta_Devur.conf");
         QDir().mkpath(path);
         how.environment << QStringLiteral("XDG_CONFIG_HOME=") + root + QStringLiteral("/config");
     },
     false, false, false},
    // Qt creates the missing folders at the first write.
    {"ConfigHomeMissing",
     [](const QString& root, LaunchOptions& how, QString& path) {
         path = root + QStringLiteral("/does/not/exist/Vekta_Devur.conf");
         how.environment << QStringLiteral("XDG_CONFIG_HOME=") + root +
                                QStringLiteral("/does/not/exist");
     },
     false, true, false},
    // A path that cannot be created: a regular file stands in it.
    {"ConfigHomeUnderAFile",
     [](const QString& root, LaunchOptions& how, QString& path) {
         writeBytes(root + QStringLiteral("/file"), "a file\n");
         path = root + QStringLiteral("/file/config/Vekta_Devur.conf");
         how.environment << QStringLiteral("XDG_CONFIG_HOME=") + root +
                                QStringLiteral("/file/config");
     },
     false, false, false},
    // Without XDG_CONFIG_HOME the store goes to $HOME/.config. HOME points
    // into the test's folder so that nothing is written outside it (without
    // HOME too, Qt would take the file-system root).
    {"NoConfigHome",
     [](const QString& root, LaunchOptions& how, QString& path) {
         path = root + QStringLiteral("/home/.config/Vekta_Devur.conf");
         QDir().mkpath(root + QStringLiteral("/home"));
         how.unsetEnvironment << QStringLiteral("XDG_CONFIG_HOME");
         how.environment << QStringLiteral("HOME=") + root + QStringLiteral("/home");
     },
     false, true, false},
    // Neither XDG_CONFIG_HOME nor HOME: the home folder of the user's entry
    // in the password database. The user is nobody, whose home folder does
    // not exist and cannot be made, so nothing can be saved; without the
    // entry the settings would go to /.config.
    {"NoHomeAtAll",
     [](const QString& root, LaunchOptions& how, QString& path) {
         path = QString::fromLocal8Bit(::getpwuid(kNobody)->pw_dir) +
                QStringLiteral("/.config/Vekta_Devur.conf");
         handToNobody(root, how);
         how.unsetEnvironment << QStringLiteral("XDG_CONFIG_HOME") << QStringLiteral("HOME");
     },
     false, false, false, "settings cannot be saved to"},
    {"Unreadable",
     [](const QString& root, LaunchOptions& how, QString& path) {
         fileWith("[Position]\nX=4500\n")(root, how, path);
         QFile::setPermissions(path, {});
     },
     true, true, true},
    {"ReadOnlyConfigFolder",
     [](const QString& root, LaunchOptions& how, QString& path) {
         fileWith("[Function]\nFunction=1\n")(root, how, path);
         QFile::setPermissions(root + QStringLiteral("/config"),
                               QFileDevice::ReadOwner | QFileDevice::ExeOwner);
     },
     false, false, true},
};

class RobustSettingsFile : public RobustTest, public ::testing::WithParamInterface<FileFault> {};

TEST_P(RobustSettingsFile, ClockStartsWithTheDefaultsAndNeverDestroysTheFile) {
    const FileFault& fault = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    LaunchOptions how;
    QString path;
    fault.prepare(root.path(), how, path);
    if (fault.needsNonRoot && ::geteuid() == 0)
        handToNobody(root.path(), how);
    if (how.runAs)
        if (const auto why = nobodyCannotReachTemporaryFolders())
            GTEST_SKIP() << *why;
    const QString folder = QFileInfo(path).absolutePath();
    const QStringList asideBefore = keptAside(folder);
    const QByteArray original = readAnyway(path);
    ClockProcess& clock = start(how);
    QElapsedTimer running;
    running.start();
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no clock window appeared";
    // The defaults: the time at the screen's top-left corner, not on top.
    const QRect geometry = windowGeometry(*window);
    EXPECT_EQ(geometry.topLeft(), QPoint(0, 0));
    EXPECT_EQ(nameOf(waitForReading(geometry.topLeft(), Reading::Time)), nameOf(Reading::Time));
    QThread::msleep(std::max<qint64>(0, 1000 - running.elapsed()));
    ASSERT_TRUE(clock.isRunning()) << "the program ended by itself";
    EXPECT_FALSE(onTop(*window));
    ASSERT_TRUE(clock.signalAndWait(SIGTERM, 5s)) << "did not end within 5 s of SIGTERM";
    EXPECT_EQ(clock.exitCode(), 0);

    // A folder made read-only gets its rights back, for the checks and the
    // clean-up.
    if (QFileInfo(folder).isDir())
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    QStringList asideNow = keptAside(folder);
    for (const QString& name : asideBefore) {
        EXPECT_TRUE(asideNow.removeOne(name))
            << "an older kept file is gone: " << name.toStdString();
        EXPECT_EQ(fileBytes(folder + QLatin1Char('/') + name), "kept before\n")
            << "an older kept file was changed: " << name.toStdString();
    }
    if (fault.keptAside) {
        ASSERT_EQ(asideNow.size(), 1) << "the unreadable file was not kept aside once";
        const QString aside = asideNow.front();
        EXPECT_TRUE(kAsideName.match(aside).hasMatch()) << aside.toStdString();
        EXPECT_TRUE(readAnyway(folder + QLatin1Char('/') + aside) == original)
            << "the file kept aside is not the original";
        const QStringList lines = clock.outputLines();
        ASSERT_EQ(lines.size(), 1) << clock.output().toStdString();
        EXPECT_TRUE(lines.front().contains(folder + QLatin1Char('/') + aside))
            << "stderr does not say where: " << lines.front().toStdString();
    } else {
        EXPECT_TRUE(asideNow.isEmpty()) << "a file was kept aside";
    }

    if (fault.says) {
        const QString line = QString::fromUtf8(fault.says) + QLatin1Char(' ') + path;
        EXPECT_TRUE(clock.output().contains(line))
            << "the output does not say \"" << line.toStdString()
            << "\": " << clock.output().toStdString();
    }
    if (fault.savesPlace) {
        EXPECT_EQ(settingIn(path, QStringLiteral("Position/X")).toString(), QStringLiteral("0"));
        EXPECT_EQ(settingIn(path, QStringLiteral("Position/Y")).toString(), QStringLiteral("0"));
    } else if (QFileInfo(path).isDir()) {
        EXPECT_TRUE(QDir(path).isEmpty()) << "something was written into the folder";
    } else if (!original.isEmpty()) {
        EXPECT_EQ(readAnyway(path), original) << "the file that could not be replaced changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RobustSettingsFile, ::testing::ValuesIn(kFileFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// ============================================================================
// Broken sound files.
// ============================================================================

struct CueFault {
    const char* name;
    std::function<void(const QString& cue, const QByteArray& sound)> make;
};

void replaceFile(const QString& path, const QByteArray& bytes) {
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    writeBytes(path, bytes);
}

const std::vector<CueFault> kCueFaults{
    {"missing", [](const QString& cue, const QByteArray&) { QFile::remove(cue); }},
    {"empty", [](const QString& cue, const QByteArray&) { replaceFile(cue, {}); }},
    {"garbage", [](const QString& cue, const QByteArray&) { replaceFile(cue, binaryGarbage()); }},
    {"truncated header",
     [](const QString& cue, const QByteArray& sound) { replaceFile(cue, sound.left(20)); }},
    {"a folder",
     [](const QString& cue, const QByteArray&) {
         QFile::remove(cue);
         QDir().mkpath(cue);
     }},
    // 300 MB, sparse: the real sound, then a hole.
    {"300 MB",
     [](const QString& cue, const QByteArray& sound) {
         replaceFile(cue, sound);
         QFile file(cue);
         if (file.open(QIODevice::ReadWrite))
             file.resize(qint64(300) << 20);
     }},
    {"300 MB again", [](const QString&, const QByteArray&) {}},
    {"the real sound again",
     [](const QString& cue, const QByteArray& sound) { replaceFile(cue, sound); }},
};

class RobustCueFiles : public RobustTest {};

TEST_F(RobustCueFiles, BrokenOnesNeitherCrashNorBlockAndAHugeOneIsNotRead) {
    ProgramCopy copy;
    ASSERT_TRUE(copy.ok()) << "could not copy the program and its cues";
    const QString cue = copy.file("2.wav");
    const QByteArray sound = fileBytes(cue);
    ASSERT_GT(sound.size(), 44);

    LaunchOptions how;
    how.program = copy.program();
    how.settingsText = "[Function]\nFunction=1\n";
    ClockProcess& clock = start(how);
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no clock window appeared";
    const QPoint origin = windowGeometry(*window).topLeft();
    ASSERT_EQ(nameOf(waitForReading(origin, Reading::Time)), nameOf(Reading::Time));
    const qint64 peakBefore = clock.statusKb(QStringLiteral("VmHWM"));

    const Reading cycle[] = {Reading::Time, Reading::Date, Reading::Stardate};
    int clicks = 0;
    for (const CueFault& fault : kCueFaults) {
        SCOPED_TRACE(fault.name);
        fault.make(cue, sound);
        clickButton(origin);
        ++clicks;
        const Reading next = cycle[clicks % 3];
        EXPECT_EQ(nameOf(waitForReading(origin, next)), nameOf(next))
            << "the reading did not switch with 2.wav " << fault.name;
        ASSERT_TRUE(clock.isRunning()) << "the program ended with 2.wav " << fault.name;
    }
    const qint64 peakAfter = clock.statusKb(QStringLiteral("VmHWM"));
    std::cout << "peak resident memory: " << peakBefore << " kB before the cues, " << peakAfter
              << " kB after\n";
    EXPECT_LT(peakAfter - peakBefore, 64 * 1024) << "the 300 MB file was read into memory";

    // Back at the time, the seconds still move.
    while (clicks % 3 != 0) {
        clickButton(origin);
        ++clicks;
    }
    ASSERT_EQ(nameOf(waitForReading(origin, Reading::Time)), nameOf(Reading::Time));
    EXPECT_TRUE(secondsMove(origin)) << "the window is not redrawn";

    // One line for the huge file, once, and nothing else.
    const QStringList lines = clock.outputLines();
    ASSERT_EQ(lines.size(), 1) << clock.output().toStdString();
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("vekta-dezez: ")))
        << lines.front().toStdString();
}

TEST_F(RobustCueFiles, UnreadableOneMeansSilence) {
    ProgramCopy copy;
    ASSERT_TRUE(copy.ok()) << "could not copy the program and its cues";
    ASSERT_TRUE(QFile::setPermissions(copy.file("2.wav"), {}));
    LaunchOptions how;
    how.program = copy.program();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    if (::geteuid() == 0) {
        if (const auto why = nobodyCannotReachTemporaryFolders())
            GTEST_SKIP() << *why;
        how.environment << QStringLiteral("XDG_CONFIG_HOME=") + home.path() +
                               QStringLiteral("/config");
        handToNobody(home.path(), how);
        giveToNobody(copy.folder());
    }
    ClockProcess& clock = start(how);
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no clock window appeared";
    const QPoint origin = windowGeometry(*window).topLeft();
    clickButton(origin);
    EXPECT_EQ(nameOf(waitForReading(origin, Reading::Date)), nameOf(Reading::Date));
    EXPECT_TRUE(clock.isRunning());
    EXPECT_EQ(clock.output(), QString());
}

// ============================================================================
// Missing services.
// ============================================================================

// No X display at all: one line and status 1, no crash.
class RobustEnvironment : public RobustTest {};

TEST_F(RobustEnvironment, WithoutAnXDisplayTheProgramSaysSoInOneLineAndEndsWithStatusOne) {
    // A display number nobody serves.
    int unused = 90;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    struct Case {
        const char* name;
        QStringList set, unset;
        QString says;
    };
    const std::vector<Case> cases{
        {"DISPLAY unset", {}, {"DISPLAY", "QT_QPA_PLATFORM"}, "no X display: DISPLAY is not set"},
        {"DISPLAY empty", {"DISPLAY="}, {}, "no X display: DISPLAY is not set"},
        {"nobody at the display",
         {QStringLiteral("DISPLAY=:%1").arg(unused)},
         {},
         QStringLiteral("cannot open X display :%1").arg(unused)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchOptions how;
        how.environment = c.set;
        how.unsetEnvironment = c.unset;
        how.unsetEnvironment << QStringLiteral("WAYLAND_DISPLAY");
        ClockProcess& program = start(how);
        ASSERT_TRUE(program.waitForExit(10s)) << "still running without a display";
        EXPECT_EQ(program.exitCode(), 1) << "crashed or ended with another status";
        EXPECT_EQ(program.outputLines(), QStringList{QStringLiteral("vekta-dezez: ") + c.says});
        EXPECT_FALSE(QFileInfo::exists(program.settingsPath())) << "it wrote settings";
    }
}

// The private session bus of the desktop tests is switched off, as on a
// machine without D-Bus; an address nobody answers on is the other way of
// missing it. The standby screen, the one user of the bus, opens and closes.
TEST_F(RobustEnvironment, WithoutASessionBusTheStandbyScreenStillComesAndGoes) {
    for (const char* address : {"disabled:", "unix:path=/nonexistent/vekta-dezez-test-bus"}) {
        SCOPED_TRACE(address);
        LaunchOptions how;
        how.environment << QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + QLatin1String(address);
        ClockProcess& clock = start(how);
        const auto window = clock.waitForWindow();
        ASSERT_TRUE(window) << "no clock window appeared";
        const QPoint inside = windowGeometry(*window).topLeft() + QPoint(100, 18);
        ASSERT_TRUE(menu::openAt(clock.pid(), inside)) << "no menu on a right click";
        ASSERT_TRUE(menu::choose(clock.pid(), {"Down", "Down", "Down", "Return"}));
        ASSERT_TRUE(findWindow(clock.pid(), QStringLiteral("^Form5$"), 5s))
            << "the standby screen did not open";
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift")}).ok());
        EXPECT_TRUE(waitUntil(
            [&] { return findWindows(clock.pid(), QStringLiteral("^Form5$")).empty(); }, 5s))
            << "the standby screen did not close";
        EXPECT_TRUE(clock.signalAndWait(SIGTERM, 5s));
        EXPECT_EQ(clock.exitCode(), 0);
        // What it says about the missing bus: nothing, and certainly no
        // stream of warnings.
        EXPECT_LE(clock.outputLines().size(), 1) << clock.output().toStdString();
    }
}

// ============================================================================
// Signals while something modal is up.
// ============================================================================

struct SignalCase {
    const char* name;
    int signal;
    enum Scene { Standby, Options, Menu, Alarm } scene;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<SignalCase> kSignalCases{
    {"TermDuringStandby", SIGTERM, SignalCase::Standby},
    {"HupDuringOptionsDialog", SIGHUP, SignalCase::Options},
    {"IntDuringMenu", SIGINT, SignalCase::Menu},
    {"TermDuringAlarmScreen", SIGTERM, SignalCase::Alarm},
};

class RobustSignals : public RobustTest, public ::testing::WithParamInterface<SignalCase> {};

// The clock is moved first, so that the stored place can only come from the
// shutdown.
TEST_P(RobustSignals, ShutdownRunsSavesThePlaceAndGivesEverythingBack) {
    const SignalCase& c = GetParam();
    LaunchOptions how;
    // At 200, 100 px. The alarm case rings twelve seconds after the start:
    // time enough for the window, the tray icon and the drag on a busy machine.
    how.settingsText = "[Position]\nX=3000\nY=1500\n";
    if (c.scene == SignalCase::Alarm) {
        how.fakeTime = QStringLiteral("2010-11-29 15:21:33");
        how.settingsText->append("[Optionen]\nAlarm=1\nAlarmzeit=15:21:45\n");
    }
    ClockProcess& clock = start(how);
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no clock window appeared";
    ASSERT_TRUE(findTrayIcon(programWmClass(), 10s)) << "the tray icon was not embedded";

    ASSERT_TRUE(dragPointer({300, 118}, {400, 218}).ok());
    ASSERT_TRUE(
        waitUntil([&] { return windowGeometry(*window).topLeft() == QPoint(300, 200); }, 3s))
        << "the drag did not move the clock to 300, 200";

    const QPoint inside(400, 218);
    switch (c.scene) {
    case SignalCase::Standby:
        ASSERT_TRUE(menu::openAt(clock.pid(), inside));
        ASSERT_TRUE(menu::choose(clock.pid(), {"Down", "Down", "Down", "Return"}));
        ASSERT_TRUE(findWindow(clock.pid(), QStringLiteral("^Form5$"), 5s)) << "no standby screen";
        EXPECT_TRUE(waitUntil([] { return pointerOpaquePixels() == 0; }, 3s))
            << "the standby screen did not hide the pointer";
        break;
    case SignalCase::Options:
        ASSERT_TRUE(menu::openAt(clock.pid(), inside));
        ASSERT_TRUE(menu::choose(clock.pid(), menu::kOptions));
        ASSERT_TRUE(findWindow(clock.pid(), QStringLiteral("^Optionen$"), 5s)) << "no dialog";
        break;
    case SignalCase::Menu:
        ASSERT_TRUE(menu::openAt(clock.pid(), inside)) << "no menu";
        break;
    case SignalCase::Alarm:
        ASSERT_TRUE(findWindow(clock.pid(), QStringLiteral("^Form5$"), 20s)) << "no alarm screen";
        break;
    }

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ASSERT_TRUE(clock.signalAndWait(c.signal, 3s)) << "still running 3 s after the signal";
    std::cout << "ended " << sinceSignal.elapsed() << " ms after the signal\n";
    EXPECT_EQ(clock.exitCode(), 0);
    EXPECT_EQ(settingIn(clock.settingsPath(), QStringLiteral("Position/X")).toString(),
              QStringLiteral("4500"));
    EXPECT_EQ(settingIn(clock.settingsPath(), QStringLiteral("Position/Y")).toString(),
              QStringLiteral("3000"));
    EXPECT_GT(pointerOpaquePixels(), 0) << "the pointer is still hidden";
    EXPECT_FALSE(findTrayIcon(programWmClass(), 1s)) << "an icon is left in the tray";
}

INSTANTIATE_TEST_SUITE_P(Scenes, RobustSignals, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ============================================================================
// A second start.
// ============================================================================

// The ids of all windows of the X server titled "Form2": the clocks.
std::vector<WindowId> allClockWindows() {
    const auto found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), QStringLiteral("^Form2$")});
    std::vector<WindowId> windows;
    for (const QByteArray& line : found.out.split('\n')) {
        const WindowId id = line.trimmed().toULongLong();
        const auto name = xdotool({QStringLiteral("getwindowname"), QString::number(id)});
        if (id != 0 && name.out.trimmed() == "Form2")
            windows.push_back(id);
    }
    return windows;
}

WindowId xlogoWindow() {
    const auto found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--class"), QStringLiteral("xlogo")});
    return found.out.split('\n').front().trimmed().toULongLong();
}

class RobustSecondStart : public RobustTest {};

TEST_F(RobustSecondStart, RaisesTheRunningClockOpensNoWindowAndEndsWithStatusZero) {
    LaunchOptions how;
    how.settingsText = "[Position]\nX=1500\nY=1500\n";
    ClockProcess& first = start(how);
    const auto window = first.waitForWindow();
    ASSERT_TRUE(window) << "no clock window appeared";

    // Another window comes over the clock.
    QProcess cover;
    cover.setProgram(QStringLiteral("xlogo"));
    cover.setArguments({QStringLiteral("-geometry"), QStringLiteral("400x300+50+50")});
    cover.start();
    ASSERT_TRUE(cover.waitForStarted(5000)) << "could not start xlogo";
    const auto endCover = qScopeGuard([&] {
        cover.kill();
        cover.waitForFinished(5000);
    });
    WindowId logo = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            logo = xlogoWindow();
            return stackedAbove(logo, *window);
        },
        5s))
        << "xlogo did not come over the clock";

    LaunchOptions again;
    again.environment << QStringLiteral("XDG_CONFIG_HOME=") + first.configHome();
    ClockProcess& second = start(again);
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(second.waitForExit(5s)) << "the second start did not end";
    std::cout << "the second start ended after " << took.elapsed() << " ms\n";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.output(), QString());
    EXPECT_EQ(allClockWindows().size(), 1u) << "a second clock window is on the screen";
    EXPECT_TRUE(waitUntil([&] { return stackedAbove(*window, logo); }, 3s))
        << "the running clock was not raised above the window covering it";
    EXPECT_TRUE(first.isRunning());

    // A clock killed outright leaves its socket behind; the next start must
    // not take it for a running clock.
    ASSERT_TRUE(first.signalAndWait(SIGKILL, 5s));
    ClockProcess& third = start(again);
    EXPECT_TRUE(third.waitForWindow(10s)) << "after a kill -9 the next start opened no clock";
}

// ============================================================================
// Sessions without a service: each runs in a desktop of its own.
// ============================================================================

const QByteArray kAt300x200 = "[Position]\nX=4500\nY=3000\n";

// The program runs with what is there: the window at its place with the
// time, the mode button (which plays a cue) switching the reading, the menu
// on a right click, the standby screen (another cue) coming and going, the
// place stored at the end. It says once what it lacks, line by line in the
// order it meets each lack: `says`, or nothing.
void runsAndSays(ClockProcess& clock, const QStringList& says) {
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no clock window appeared";
    const QPoint origin = windowGeometry(*window).topLeft();
    EXPECT_EQ(origin, QPoint(300, 200));
    EXPECT_EQ(nameOf(waitForReading(origin, Reading::Time)), nameOf(Reading::Time));
    for (Reading next : {Reading::Date, Reading::Stardate}) {
        clickButton(origin);
        EXPECT_EQ(nameOf(waitForReading(origin, next)), nameOf(next));
    }
    ASSERT_TRUE(menu::openAt(clock.pid(), origin + QPoint(100, 18))) << "no menu on a right click";
    ASSERT_TRUE(menu::choose(clock.pid(), {"Down", "Down", "Down", "Return"}));
    EXPECT_TRUE(findWindow(clock.pid(), QStringLiteral("^Form5$"), 5s)) << "no standby screen";
    xdotool({QStringLiteral("key"), QStringLiteral("shift")});
    EXPECT_TRUE(
        waitUntil([&] { return findWindows(clock.pid(), QStringLiteral("^Form5$")).empty(); }, 5s))
        << "the standby screen did not close";

    ASSERT_TRUE(clock.signalAndWait(SIGTERM, 5s)) << "did not end within 5 s of SIGTERM";
    EXPECT_EQ(clock.exitCode(), 0);
    EXPECT_EQ(settingIn(clock.settingsPath(), QStringLiteral("Position/X")).toString(),
              QStringLiteral("4500"));
    EXPECT_EQ(settingIn(clock.settingsPath(), QStringLiteral("Position/Y")).toString(),
              QStringLiteral("3000"));
    QStringList expected;
    for (const QString& line : says)
        expected << QStringLiteral("vekta-dezez: ") + line;
    EXPECT_EQ(clock.outputLines(), expected);
}

// The test sessions have no session bus: the standby screen says so once.
const QString kNoBus =
    QStringLiteral("no session bus; the screen saver is held off through the X server only");

class NoAudio : public RobustTest {};

TEST_F(NoAudio, ClockRunsSilentlyAndSaysSoOnce) {
    LaunchOptions how;
    how.settingsText = kAt300x200;
    runsAndSays(start(how), {QStringLiteral("no audio output, sounds are silent"), kNoBus});
}

class NoTrayHost : public RobustTest {};

TEST_F(NoTrayHost, ClockRunsWithItsMenuOnTheWindowAndSaysSoOnce) {
    LaunchOptions how;
    how.settingsText = kAt300x200;
    runsAndSays(
        start(how),
        {QStringLiteral("no notification area; right-click the clock for its menu"), kNoBus});
}

// Without a window manager there is no notification area either (trayer
// needs one); the program names both.
class NoWm : public RobustTest {};

TEST_F(NoWm, ClockRunsAndSaysOnceWhatIsMissing) {
    LaunchOptions how;
    how.settingsText = kAt300x200;
    runsAndSays(start(how),
                {QStringLiteral("no window manager found; the windows place themselves"),
                 QStringLiteral("no notification area; right-click the clock for its menu"),
                 kNoBus});
}

// ============================================================================
// The screen shrinks under the clock.
// ============================================================================

// xrandr's report: the connected output and the mode in use.
struct Output {
    QString name;
    QString mode;
};

Output currentOutput() {
    const QString report = QString::fromLocal8Bit(
        runCommand(QStringLiteral("xrandr"), {QStringLiteral("--query")}).out);
    Output output;
    output.name =
        QRegularExpression(QStringLiteral("^(\\S+) connected"), QRegularExpression::MultilineOption)
            .match(report)
            .captured(1);
    output.mode = QRegularExpression(QStringLiteral("^\\s+(\\S+)\\s+[0-9.]+\\*"),
                                     QRegularExpression::MultilineOption)
                      .match(report)
                      .captured(1);
    return output;
}

class ScreenResize : public RobustTest {};

TEST_F(ScreenResize, ClockBeyondTheNewSizeComesBackOntoTheScreen) {
    const Output before = currentOutput();
    ASSERT_FALSE(before.name.isEmpty()) << "xrandr names no connected output";
    ASSERT_FALSE(before.mode.isEmpty()) << "xrandr names no mode in use";

    LaunchOptions how;
    how.settingsText = "[Position]\nX=15000\nY=12000\n"; // 1000, 800 px
    ClockProcess& clock = start(how);
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no clock window appeared";
    ASSERT_EQ(windowGeometry(*window).topLeft(), QPoint(1000, 800));

    // Xvfb starts with one mode; a smaller one is added, then chosen. The
    // mode may be left from an earlier run, so adding it may fail.
    const QString mode = QStringLiteral("vekta-800x600");
    runCommand(QStringLiteral("xrandr"),
               {QStringLiteral("--newmode"), mode, QStringLiteral("40"), QStringLiteral("800"),
                QStringLiteral("840"), QStringLiteral("968"), QStringLiteral("1056"),
                QStringLiteral("600"), QStringLiteral("601"), QStringLiteral("605"),
                QStringLiteral("628")});
    runCommand(QStringLiteral("xrandr"), {QStringLiteral("--addmode"), before.name, mode});
    const auto restore = qScopeGuard([&] {
        runCommand(QStringLiteral("xrandr"), {QStringLiteral("--output"), before.name,
                                              QStringLiteral("--mode"), before.mode});
    });
    const auto changed =
        runCommand(QStringLiteral("xrandr"),
                   {QStringLiteral("--output"), before.name, QStringLiteral("--mode"), mode});
    if (!changed.ok())
        GTEST_SKIP() << "this X server cannot change its size: " << changed.err.toStdString();
    ASSERT_TRUE(waitUntil([] { return screenSize() == QSize(800, 600); }, 5s))
        << "the screen did not become 800 x 600";

    QRect geometry;
    EXPECT_TRUE(waitUntil(
        [&] {
            geometry = windowGeometry(*window);
            return QRect(0, 0, 800, 600).contains(geometry);
        },
        3s))
        << "the clock is not on the 800 x 600 screen: " << ::testing::PrintToString(geometry);
    EXPECT_EQ(nameOf(waitForReading(geometry.topLeft(), Reading::Time)), nameOf(Reading::Time));
    EXPECT_TRUE(clock.isRunning());
}

} // namespace
} // namespace vekta::desktop
