// The standby screen in its two uses, watched from outside on the private
// desktop: opened by a double click on the tray icon, by the alarm at its
// second, and by the idle watcher after the pointer has rested. Each time it
// must cover the whole screen, hide the pointer, hold off the X screen saver,
// play its cue, and give everything back when a key closes it.

#include "clock_menu.h"
#include "desktop_harness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

#include <sys/prctl.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#ifndef VEKTA_X11_PROBE
#error "VEKTA_X11_PROBE must name the x11-probe tool"
#endif

namespace vekta::desktop {
namespace {

const QRect kScreen(0, 0, 1280, 1024);
constexpr double kTwipsPerPixel = 15; // at 96 dpi

// The text colour of both lines of the standby screen.
constexpr QRgb kLineColour = 0xA5A5DE;

// ---- Probes of the X server -------------------------------------------------

QString probe(const QString& what) {
    const auto result = runCommand(QStringLiteral(VEKTA_X11_PROBE), {what});
    return result.ok() ? QString::fromLatin1(result.out).trimmed() : QString();
}

// Pixels of the pointer's current picture that are not fully transparent;
// -1 when the probe failed.
int opaqueCursorPixels() {
    const QString answer = probe(QStringLiteral("cursor"));
    if (!answer.startsWith(QStringLiteral("opaque ")))
        return -1;
    return answer.mid(7).toInt();
}

// "on", "off", "cycle" or "disabled"; empty when the probe failed.
QString saverState() {
    return probe(QStringLiteral("saver"));
}

// The X screen saver comes on after one second without input while this
// lives; afterwards the server's default timeout is back and the saver off.
class QuickScreenSaver {
  public:
    QuickScreenSaver() { ok_ = runCommand(QStringLiteral("xset"), {"s", "1", "1"}).ok(); }
    ~QuickScreenSaver() {
        runCommand(QStringLiteral("xset"), {"s", "default"});
        runCommand(QStringLiteral("xset"), {"s", "reset"});
    }
    QuickScreenSaver(const QuickScreenSaver&) = delete;
    QuickScreenSaver& operator=(const QuickScreenSaver&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

// ---- Sound ------------------------------------------------------------------

// Loudness over time of a stretch of sound: the RMS amplitude of each
// successive 50 ms slice, 0 for silence, about 0.2 for a cue at full level.
using Loudness = std::vector<double>;
constexpr double kSliceSeconds = 0.05;
constexpr double kAudible = 0.02;

// Interleaved signed 16-bit samples to loudness per slice.
Loudness loudnessOf(const qint16* samples, qint64 count, int channels, int rate) {
    Loudness slices;
    const qint64 perSlice = qint64(rate * kSliceSeconds) * channels;
    for (qint64 at = 0; at < count; at += perSlice) {
        const qint64 end = std::min(count, at + perSlice);
        double sum = 0;
        for (qint64 i = at; i < end; ++i)
            sum += double(samples[i]) * samples[i];
        slices.push_back(std::sqrt(sum / double(end - at)) / 32768.0);
    }
    return slices;
}

// The slices from the first to the last audible one; empty when none is.
struct Span {
    int first = -1;
    int last = -1;
    bool empty() const { return first < 0; }
    double seconds() const { return empty() ? 0 : (last - first + 1) * kSliceSeconds; }
};

Span audibleSpan(const Loudness& slices) {
    Span span;
    for (int i = 0; i < int(slices.size()); ++i)
        if (slices[i] >= kAudible) {
            if (span.first < 0)
                span.first = i;
            span.last = i;
        }
    return span;
}

std::string describe(const Loudness& slices) {
    std::ostringstream text;
    text.precision(2);
    for (double s : slices)
        text << std::fixed << s << ' ';
    return text.str();
}

// The loudness of a PCM WAV file with 16-bit samples; empty when it cannot
// be read. Used for the cues the program plays, which sit beside its binary.
Loudness loudnessOfWaveFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return {};
    const auto le16 = [&](qsizetype at) {
        return int(quint8(data[at])) | int(quint8(data[at + 1])) << 8;
    };
    const auto le32 = [&](qsizetype at) { return qint64(le16(at)) | qint64(le16(at + 2)) << 16; };
    int channels = 0;
    int rate = 0;
    int bits = 0;
    for (qsizetype at = 12; at + 8 <= data.size();) {
        const QByteArray id = data.mid(at, 4);
        const qint64 size = le32(at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= data.size()) {
            channels = le16(body + 2);
            rate = int(le32(body + 4));
            bits = le16(body + 14);
        } else if (id == "data" && channels > 0 && bits == 16) {
            const qint64 bytes = std::min<qint64>(size, data.size() - body);
            return loudnessOf(reinterpret_cast<const qint16*>(data.constData() + body), bytes / 2,
                              channels, rate);
        }
        at = body + size + (size & 1);
    }
    return {};
}

QString cueFile(const char* name) {
    return QFileInfo(QStringLiteral(VEKTA_BINARY)).dir().filePath(QString::fromLatin1(name));
}

// Records the null sink's monitor for a fixed time, like SinkRecording, but
// gives the loudness over time, so that a test can tell one ringing from
// several. Samples arrive in bursts but none is lost: positions in the
// recording are true to the sink's clock, only the start is not known.
class SinkTrace {
  public:
    explicit SinkTrace(int seconds) : bytes_(qint64(seconds) * 44100 * 2 * 2) {
        recorder_.setProgram(QStringLiteral("bash"));
        recorder_.setArguments(
            {QStringLiteral("-c"),
             QStringLiteral("parec --raw -d null.monitor --format=s16le --rate=44100 "
                            "--channels=2 --latency-msec=200 | head -c %1 > '%2'")
                 .arg(bytes_)
                 .arg(raw())});
        recorder_.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        recorder_.start();
        recorder_.waitForStarted(10000);
        timeout_ = Millis(seconds * 1000 + 15000);
    }
    ~SinkTrace() {
        if (recorder_.state() != QProcess::NotRunning) {
            ::kill(-pid_t(recorder_.processId()), SIGKILL);
            recorder_.waitForFinished(5000);
        }
    }
    SinkTrace(const SinkTrace&) = delete;
    SinkTrace& operator=(const SinkTrace&) = delete;

    bool waitUntilRecording(Millis deadline = 10s) {
        return waitUntil([&] { return QFileInfo(raw()).size() > 0; }, deadline);
    }

    // Waits for the end of the recording; empty when it failed.
    Loudness loudness() {
        if (!recorder_.waitForFinished(int(timeout_.count())))
            return {};
        QFile file(raw());
        if (!file.open(QIODevice::ReadOnly) || file.size() != bytes_)
            return {};
        const QByteArray data = file.readAll();
        return loudnessOf(reinterpret_cast<const qint16*>(data.constData()), data.size() / 2, 2,
                          44100);
    }

  private:
    QString raw() const { return dir_.filePath(QStringLiteral("rec.raw")); }

    qint64 bytes_;
    Millis timeout_{};
    QTemporaryDir dir_;
    QProcess recorder_;
};

// ---- The screen on screen -----------------------------------------------------

// The standby screen's window of process `pid`, if it is up now. One
// xdotool call (its name match ignores case, but no other window of the
// program is called "form5"), so that a test sees the screen come and go
// within a few tens of milliseconds.
std::optional<WindowId> standbyWindow(qint64 pid) {
    const auto found = xdotool(
        {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Form5$"});
    bool ok = false;
    const WindowId id = found.out.split('\n').front().trimmed().toULongLong(&ok);
    if (!ok || id == 0)
        return std::nullopt;
    return id;
}

int px(double twips) {
    return static_cast<int>(std::nearbyint(twips / kTwipsPerPixel));
}

// Where the load puts the emblem and the lines on the 1280 x 1024 screen:
// the emblem (5535 x 4260 twips) centred, one seventh of the height it
// leaves free above it, the upper line 400 twips below it and the lower line
// one line height (720 twips) further down.
struct Placement {
    QRect emblem;
    int upperLineTop;
    int lowerLineTop;
    int lineHeight;
};

Placement expectedPlacement() {
    const double width = kScreen.width() * kTwipsPerPixel;
    const double height = kScreen.height() * kTwipsPerPixel;
    const double emblemTop = height / 7 - 4260.0 / 7;
    const double emblemLeft = width / 2 - 5535.0 / 2;
    return {QRect(px(emblemLeft), px(emblemTop), px(5535), px(4260)), px(emblemTop + 4260 + 400),
            px(emblemTop + 4260 + 720 + 400), px(720)};
}

bool isBlack(QRgb c) {
    return (c & 0xFFFFFF) == 0;
}

// Mean difference per colour channel between the emblem picture and the
// screen at `at`.
double emblemDifference(const QImage& shot, const QImage& emblem, QPoint at) {
    double sum = 0;
    for (int y = 0; y < emblem.height(); ++y)
        for (int x = 0; x < emblem.width(); ++x) {
            const QRgb a = emblem.pixel(x, y);
            const QRgb b = shot.pixel(at.x() + x, at.y() + y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        }
    return sum / (3.0 * emblem.width() * emblem.height());
}

// A run of screen rows under the emblem that hold text.
struct Band {
    int top;
    int bottom;
    int left;
    int right;
    int lineColoured; // pixels of exactly #A5A5DE
};

std::string describe(const std::vector<Band>& bands) {
    std::ostringstream text;
    for (const Band& b : bands)
        text << " rows " << b.top << "-" << b.bottom << " columns " << b.left << "-" << b.right
             << " (" << b.lineColoured << " px #A5A5DE);";
    return text.str();
}

enum class Use { Standby, Alarm };

// Checks a screenshot of the standby screen against its layout: black
// everywhere except the emblem, stretched into its box at its place, and
// the text lines below it, in #A5A5DE and centred. In standby use these are
// two lines in the two line boxes ("United Federation of Planets" and the
// stardate); the alarm message is three runs of text starting in the upper
// line box, the empty second line a wider gap, and no stardate line.
void expectStandbyLayout(const QImage& shot, Use use) {
    ASSERT_EQ(shot.size(), kScreen.size());
    const Placement place = expectedPlacement();

    const QImage emblem =
        QImage(QStringLiteral(VEKTA_PICTURES_DIR "/emblem.png"))
            .convertToFormat(QImage::Format_RGB32)
            .scaled(place.emblem.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_FALSE(emblem.isNull()) << "cannot read the emblem picture";
    const double there = emblemDifference(shot, emblem, place.emblem.topLeft());
    EXPECT_LT(there, 2.0) << "the emblem is not shown stretched into its box at "
                          << place.emblem.x() << "," << place.emblem.y();
    for (const QPoint shift : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
        EXPECT_LT(there, emblemDifference(shot, emblem, place.emblem.topLeft() + shift))
            << "the emblem matches better one pixel off, by " << shift.x() << "," << shift.y();

    // Text may reach down four lines from the upper line box; everything
    // else outside the emblem's box is black.
    const QRect text(0, place.upperLineTop, kScreen.width(), 4 * 60);
    int stray = 0;
    std::ostringstream where;
    std::vector<Band> bands;
    for (int y = 0; y < shot.height(); ++y) {
        int left = shot.width();
        int right = -1;
        int lineColoured = 0;
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (isBlack(c) || place.emblem.contains(x, y))
                continue;
            // Smoothed text is #A5A5DE faded towards black: red equals green
            // and blue is the strongest (all three equal in the faintest).
            const bool textColour = std::abs(qRed(c) - qGreen(c)) <= 8 && qBlue(c) >= qRed(c);
            if (text.contains(x, y) && textColour) {
                left = std::min(left, x);
                right = std::max(right, x);
                lineColoured += (c & 0xFFFFFF) == kLineColour;
            } else if (stray++ < 8) {
                where << " " << x << "," << y << "=#" << std::hex << (c & 0xFFFFFF) << std::dec;
            }
        }
        if (right < 0)
            continue;
        if (!bands.empty() && bands.back().bottom == y - 1) {
            Band& b = bands.back();
            b.bottom = y;
            b.left = std::min(b.left, left);
            b.right = std::max(b.right, right);
            b.lineColoured += lineColoured;
        } else {
            bands.push_back({y, y, left, right, lineColoured});
        }
    }
    EXPECT_EQ(stray, 0) << "pixels that are neither black, the emblem nor text below it:"
                        << where.str();

    SCOPED_TRACE("text bands:" + describe(bands));
    for (const Band& b : bands) {
        EXPECT_GE(b.lineColoured, 50) << "a line without the text colour #A5A5DE";
        EXPECT_NEAR((b.left + b.right) / 2.0, kScreen.width() / 2.0, 5.0) << "a line not centred";
    }
    if (use == Use::Standby) {
        ASSERT_EQ(bands.size(), 2u) << "the standby screen shows two lines";
        EXPECT_GE(bands[0].top, place.upperLineTop);
        EXPECT_LT(bands[0].bottom, place.upperLineTop + place.lineHeight);
        EXPECT_GE(bands[1].top, place.lowerLineTop);
        EXPECT_LT(bands[1].bottom, place.lowerLineTop + place.lineHeight);
    } else {
        ASSERT_EQ(bands.size(), 3u)
            << "the alarm message shows three lines of text around an empty one, and no stardate";
        EXPECT_GE(bands[0].top, place.upperLineTop);
        EXPECT_LT(bands[0].top, place.upperLineTop + place.lineHeight);
        const int gapAfterFirst = bands[1].top - bands[0].bottom;
        const int gapAfterSecond = bands[2].top - bands[1].bottom;
        EXPECT_GT(gapAfterFirst, gapAfterSecond + 20) << "no empty line after the first line";
    }
}

// True when nothing of the root's white shows outside the emblem's box
// (the emblem itself has white stars): the screen has painted itself.
bool standbyPainted(const QImage& shot) {
    const QRect emblem = expectedPlacement().emblem;
    return !shot.isNull() &&
           areaLacks(shot, QRect(0, 0, kScreen.width(), emblem.top()), kRootWhite) &&
           areaLacks(shot, QRect(0, emblem.top(), emblem.left(), emblem.height()), kRootWhite) &&
           areaLacks(shot,
                     QRect(emblem.right() + 1, emblem.top(), kScreen.width(), emblem.height()),
                     kRootWhite) &&
           areaLacks(shot, QRect(0, emblem.bottom() + 1, kScreen.width(), kScreen.height()),
                     kRootWhite);
}

// Keeps a screenshot for looking at when VEKTA_DESKTOP_SHOTS names a folder.
void keepForViewing(const QImage& shot, const QString& name) {
    const QString folder = qEnvironmentVariable("VEKTA_DESKTOP_SHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        shot.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// ---- Standby from the tray ----------------------------------------------------

using StandbyScreen = DesktopTest;

// A double click on the tray icon plays the standby cue and covers the
// whole screen; the pointer is hidden and the one-second screen saver
// stays off while the screen is up. Shift alone closes it, and then the
// pointer shows and the saver comes on again. A saver the user has switched
// off stays off after the screen.
TEST_F(StandbyScreen, TrayDoubleClickCoversTheScreenHidesThePointerAndHoldsOffTheSaver) {
    auto& clock = startClock();
    ASSERT_TRUE(clock.waitForWindow()) << "the clock window did not appear";
    const auto icon = findTrayIcon(programWmClass(), 10s);
    ASSERT_TRUE(icon) << "no tray icon in trayer's panel";

    QuickScreenSaver saver;
    ASSERT_TRUE(saver.ok()) << "xset s 1 1 failed";
    // The saver really comes on by itself, so "off" later is the program's doing.
    ASSERT_TRUE(waitUntil([] { return saverState() == QLatin1String("on"); }, 4s))
        << "the screen saver did not come on after a second of no input; state "
        << saverState().toStdString();

    SinkTrace sound(5);
    ASSERT_TRUE(sound.waitUntilRecording()) << "no data from the null sink's monitor";
    const QPoint centre = icon->geometry.center();
    const QStringList doubleClick{"mousemove",
                                  QString::number(centre.x()),
                                  QString::number(centre.y()),
                                  "click",
                                  "--repeat",
                                  "2",
                                  "--delay",
                                  "80",
                                  "1"};
    ASSERT_TRUE(xdotool(doubleClick).ok());
    QElapsedTimer sinceInput;
    sinceInput.start();

    std::optional<WindowId> screen;
    waitUntil(
        [&] {
            screen = standbyWindow(clock.pid());
            return screen || !clock.isRunning();
        },
        5s);
    ASSERT_TRUE(screen) << "no standby screen after a double click on the tray icon";
    EXPECT_EQ(windowGeometry(*screen), kScreen);
    EXPECT_TRUE(windowProperty(*screen, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")))
        << "the window manager was not asked for full screen: "
        << windowProperty(*screen, QStringLiteral("_NET_WM_STATE")).toStdString();
    EXPECT_TRUE(waitUntil([] { return opaqueCursorPixels() == 0; }, 3s))
        << "the pointer is still visible: " << opaqueCursorPixels() << " opaque pixels";

    QImage shot;
    ASSERT_TRUE(waitUntil([&] { return standbyPainted(shot = grab()); }, 5s))
        << "the standby screen did not paint itself within 5 s";
    keepForViewing(shot, QStringLiteral("standby-screen"));
    expectStandbyLayout(shot, Use::Standby);
    // trayer keeps above ordinary windows; over the screen it must not show.
    const QRect panel = trayPanelGeometry();
    EXPECT_FALSE(panel.isEmpty()) << "no tray panel";
    EXPECT_EQ(countPixels(shot, panel, {0x000000}), panel.width() * panel.height())
        << "trayer's panel shows over the standby screen";

    // No input for well over the saver's second: it must stay off.
    QThread::msleep(std::max<qint64>(0, 1600 - sinceInput.elapsed()));
    EXPECT_TRUE(staysFalse([] { return saverState() != QLatin1String("off"); }, 1s))
        << "the screen saver came on while the standby screen was up: "
        << saverState().toStdString();
    EXPECT_TRUE(standbyWindow(clock.pid())) << "the standby screen closed by itself";

    ASSERT_TRUE(xdotool({"key", "shift"}).ok());
    EXPECT_TRUE(waitUntil([&] { return !standbyWindow(clock.pid()); }, 3s))
        << "Shift did not close the standby screen";
    EXPECT_TRUE(waitUntil([] { return opaqueCursorPixels() > 0; }, 3s))
        << "the pointer stayed hidden after the screen closed";
    EXPECT_TRUE(waitUntil([] { return saverState() == QLatin1String("on"); }, 4s))
        << "the screen saver did not come on again after the screen closed; state "
        << saverState().toStdString();

    const Loudness heard = sound.loudness();
    ASSERT_FALSE(heard.empty()) << "the recording of the null sink failed";
    EXPECT_FALSE(audibleSpan(heard).empty())
        << "the standby cue was not heard; loudness per 50 ms: " << describe(heard);

    // With the saver switched off (timeout 0) the screen opens and closes
    // once more; closing gives back only what the screen took.
    ASSERT_TRUE(runCommand(QStringLiteral("xset"), {"s", "off"}).ok());
    ASSERT_TRUE(
        runCommand(QStringLiteral("xset"), {"s", "reset"}).ok()); // ends the saver that is on
    ASSERT_EQ(saverState(), QStringLiteral("disabled"));
    ASSERT_TRUE(xdotool(doubleClick).ok());
    ASSERT_TRUE(waitUntil([&] { return standbyWindow(clock.pid()).has_value(); }, 5s))
        << "no standby screen after the second double click";
    ASSERT_TRUE(xdotool({"key", "shift"}).ok());
    ASSERT_TRUE(waitUntil([&] { return !standbyWindow(clock.pid()); }, 3s))
        << "Shift did not close the standby screen";
    EXPECT_TRUE(staysFalse([] { return saverState() != QLatin1String("disabled"); }, 1500ms))
        << "closing the screen switched the screen saver on; state " << saverState().toStdString();
}

// ---- The alarm ------------------------------------------------------------------

struct AlarmCase {
    const char* name;
    const char* alarmTime; // "Optionen"/"Alarmzeit"
    const char* fakeStart; // the wall clock at the program's start, and its rate
    int msToAlarm;         // real time from the start to the alarm second
    bool twelveHour;       // run under a regional format with a 12-hour clock
    int watchSeconds;      // how long the closed screen must stay closed
};

void PrintTo(const AlarmCase& c, std::ostream* os) {
    *os << c.name << " " << c.alarmTime;
}

const AlarmCase kAlarmCases[] = {
    {"Default24Hour", "07:05:00", "2010-11-29 07:04:56", 4000, false, 3},
    // The regional time text reads "07:05:00 PM" here; the alarm must ring all the same.
    {"Regional12Hour", "19:05:00", "2010-11-29 19:04:56", 4000, true, 3},
    // The wall clock runs at a fifth of the timers' rate: the alarm second
    // lasts 5 s, so the screen is closed well within it, and some 25 ticks
    // of that second follow, with the screen up and after it has closed.
    {"SlowClock", "07:05:00", "2010-11-29 07:04:59 x0.2", 5000, false, 5},
    // The wall clock runs ten times faster: the alarm second lasts 100 ms
    // and may fall between two ticks, and the rest of the minute in which a
    // missed alarm is still caught up passes in 6 s.
    {"FastClock", "07:05:00", "2010-11-29 07:04:20 x10", 4000, false, 7},
};

class AlarmScreen : public DesktopTest, public ::testing::WithParamInterface<AlarmCase> {
  protected:
    // en_US.UTF-8 with its 12-hour time format, built once from the
    // installed locale sources (Debian package locales).
    static void SetUpTestSuite() {
        locales_ = new QTemporaryDir;
        const auto built = runCommand(
            QStringLiteral("localedef"),
            {"-i", "en_US", "-f", "UTF-8", locales_->filePath(QStringLiteral("en_US.UTF-8"))}, 30s);
        localesBuilt_ =
            built.finished &&
            QFileInfo::exists(locales_->filePath(QStringLiteral("en_US.UTF-8/LC_TIME")));
        if (!localesBuilt_)
            std::cerr << "localedef failed: " << built.err.toStdString() << "\n";
    }
    static void TearDownTestSuite() {
        delete locales_;
        locales_ = nullptr;
    }
    static QStringList twelveHourEnvironment() {
        return {QStringLiteral("LOCPATH=") + locales_->path(),
                QStringLiteral("LC_ALL=en_US.UTF-8")};
    }

    static inline QTemporaryDir* locales_ = nullptr;
    static inline bool localesBuilt_ = false;
};

// The program starts a few real seconds before the stored alarm time with
// the alarm on. The alarm screen must not be up before the alarm second and
// must be up soon after it, full screen, with the alarm message; the alarm
// cue sounds once. Closed by a key, the screen stays closed.
TEST_P(AlarmScreen, OpensAtTheAlarmSecondAndRingsOnce) {
    const AlarmCase& c = GetParam();
    LaunchOptions options;
    options.settings =
        SettingsValues{{QStringLiteral("Optionen"),
                        {{QStringLiteral("Alarm"), QStringLiteral("1")},
                         {QStringLiteral("Alarmzeit"), QString::fromLatin1(c.alarmTime)}}}};
    options.fakeTime = QString::fromLatin1(c.fakeStart);
    if (c.twelveHour) {
        ASSERT_TRUE(localesBuilt_) << "could not build en_US.UTF-8 with localedef";
        options.environment = twelveHourEnvironment();
        // The locale really has a 12-hour time text.
        QProcess date;
        auto environment = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : options.environment)
            environment.insert(entry.section(QLatin1Char('='), 0, 0),
                               entry.section(QLatin1Char('='), 1));
        date.setProcessEnvironment(environment);
        date.start(QStringLiteral("date"), {"-d", QString::fromLatin1(c.alarmTime), "+%X"});
        ASSERT_TRUE(date.waitForFinished(5000));
        const QString text = QString::fromLocal8Bit(date.readAllStandardOutput()).trimmed();
        ASSERT_TRUE(text.endsWith(QStringLiteral("PM")))
            << "the time text is " << text.toStdString();
    }

    // The recording covers the program's start, the alarm and the seconds after it.
    SinkTrace sound(c.msToAlarm / 1000 + 1 + c.watchSeconds);
    ASSERT_TRUE(sound.waitUntilRecording()) << "no data from the null sink's monitor";
    QElapsedTimer sinceStart;
    sinceStart.start();
    auto& clock = startClock(options);
    ASSERT_TRUE(clock.started());

    // The fake clock starts with the program, so the alarm second begins
    // no earlier than msToAlarm after this timer's start.
    std::optional<WindowId> screen;
    waitUntil(
        [&] {
            screen = standbyWindow(clock.pid());
            return screen || !clock.isRunning();
        },
        Millis(c.msToAlarm + 3000));
    const qint64 openedAfter = sinceStart.elapsed();
    ASSERT_TRUE(screen) << "no alarm screen within 3 s of the alarm time";
    EXPECT_GE(openedAfter, c.msToAlarm - 200) << "the alarm screen opened before the alarm second";
    EXPECT_LE(openedAfter, c.msToAlarm + 2500) << "the alarm screen opened late";
    EXPECT_EQ(windowGeometry(*screen), kScreen);

    QImage shot;
    ASSERT_TRUE(waitUntil([&] { return standbyPainted(shot = grab()); }, 5s))
        << "the standby screen did not paint itself within 5 s";
    EXPECT_EQ(opaqueCursorPixels(), 0) << "the pointer is visible on the alarm screen";

    // Closed at once: with the slow clock well within the alarm second.
    ASSERT_TRUE(xdotool({"key", "shift"}).ok());
    ASSERT_TRUE(waitUntil([&] { return !standbyWindow(clock.pid()); }, 3s))
        << "Shift did not close the alarm screen";
    // The ticks of the rest of the alarm second, and of the minute the
    // alarm may still be caught up in, must not ring again.
    EXPECT_TRUE(staysFalse([&] { return standbyWindow(clock.pid()).has_value(); },
                           Millis(c.watchSeconds * 1000)))
        << "the alarm screen opened again after it was closed";
    EXPECT_TRUE(clock.isRunning());

    keepForViewing(shot, QStringLiteral("alarm-screen-") + QString::fromLatin1(c.name));
    expectStandbyLayout(shot, Use::Alarm);

    // One ringing: the sound lasts no longer than the cue itself, give or
    // take what the sound server trims or stretches.
    const Span cue = audibleSpan(loudnessOfWaveFile(cueFile("1.wav")));
    ASSERT_FALSE(cue.empty()) << "cannot read the alarm cue 1.wav";
    const Loudness heard = sound.loudness();
    ASSERT_FALSE(heard.empty()) << "the recording of the null sink failed";
    const Span rang = audibleSpan(heard);
    EXPECT_FALSE(rang.empty()) << "the alarm cue was not heard";
    EXPECT_LE(rang.seconds(), cue.seconds() + 0.5)
        << "the alarm cue sounded for " << rang.seconds() << " s, the cue lasts " << cue.seconds()
        << " s; loudness per 50 ms: " << describe(heard);
}

INSTANTIATE_TEST_SUITE_P(Formats, AlarmScreen, ::testing::ValuesIn(kAlarmCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A tray menu open when the alarm second comes closes: it is not drawn
// above the alarm screen, and not open once the screen has closed.
TEST_F(DesktopTest, TheAlarmClosesAnOpenMenu) {
    LaunchOptions options;
    options.settings =
        SettingsValues{{QStringLiteral("Optionen"),
                        {{QStringLiteral("Alarm"), QStringLiteral("1")},
                         {QStringLiteral("Alarmzeit"), QStringLiteral("07:05:00")}}}};
    options.fakeTime = QStringLiteral("2010-11-29 07:04:56");
    auto& clock = startClock(options);
    ASSERT_TRUE(clock.waitForWindow()) << "the clock window did not appear";
    ASSERT_TRUE(menu::openFromTray(clock.pid())) << "a right click on the tray icon opened no menu";
    std::optional<WindowId> screen;
    ASSERT_TRUE(waitUntil([&] { return (screen = standbyWindow(clock.pid())).has_value(); }, 8s))
        << "no alarm screen";
    EXPECT_TRUE(waitUntil([&] { return popupWindows(clock.pid()).empty(); }, 2s))
        << "the menu stayed open over the alarm screen";
    ASSERT_TRUE(xdotool({"key", "shift"}).ok());
    ASSERT_TRUE(waitUntil([&] { return !standbyWindow(clock.pid()); }, 3s))
        << "Shift did not close the alarm screen";
    EXPECT_TRUE(popupWindows(clock.pid()).empty()) << "the menu is open after the alarm screen";
}

// Another program (an editor, a sync tool) switches the alarm on in the
// settings file while the clock runs: the alarm rings at its second. The
// clock learns of the change when the file changes, not at a later look.
TEST_F(DesktopTest, AnAlarmSetInTheFileByAnotherProgramRingsAtItsSecond) {
    LaunchOptions options;
    options.settings = SettingsValues{
        {QStringLiteral("Optionen"), {{QStringLiteral("Alarm"), QStringLiteral("0")}}}};
    options.fakeTime = QStringLiteral("2010-11-29 07:04:50");
    auto& clock = startClock(options);
    ASSERT_TRUE(clock.waitForWindow()) << "the clock window did not appear";
    // The start's write of the backup place is in; the file is then
    // written anew beside it and moved into its name, as editors do.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !clock.settings()[QStringLiteral("Position")][QStringLiteral("YBackup")]
                        .isEmpty();
        },
        3s));
    SettingsValues values = clock.settings();
    values[QStringLiteral("Optionen")][QStringLiteral("Alarm")] = QStringLiteral("1");
    values[QStringLiteral("Optionen")][QStringLiteral("Alarmzeit")] = QStringLiteral("07:05:00");
    const QString aside = clock.settingsPath() + QStringLiteral(".new");
    writeSettingsFile(aside, values);
    ASSERT_EQ(::rename(QFile::encodeName(aside).constData(),
                       QFile::encodeName(clock.settingsPath()).constData()),
              0);
    EXPECT_TRUE(waitUntil([&] { return standbyWindow(clock.pid()).has_value(); }, 12s))
        << "no alarm screen for the alarm set in the file";
    xdotool({"key", "shift"});
}

// ---- Standby after idle time ------------------------------------------------------

class IdleStandby : public DesktopTest {
  protected:
    // The clock with standby after `idleTime` ("SSaverTime") on, its window up.
    ClockProcess& startIdleClock(const char* idleTime) {
        LaunchOptions options;
        options.settings =
            SettingsValues{{QStringLiteral("Optionen"),
                            {{QStringLiteral("SSaver"), QStringLiteral("1")},
                             {QStringLiteral("SSaverTime"), QString::fromLatin1(idleTime)}}}};
        auto& clock = startClock(options);
        EXPECT_TRUE(clock.waitForWindow()) << "the clock window did not appear";
        return clock;
    }
};

// With "SSaverTime" = "1" the limit is 500 ticks of 100 ms. The pointer is
// moved away every 0.8 s for 8 s, each move restarting the count, then left
// still: standby comes about 50 s after the last move. A watcher that
// ignored the moves would open it 50 s after the start, 8 s too early.
TEST_F(IdleStandby, ComesAfter500StillTicksCountedFromTheLastMove) {
    const QPoint rest(400, 500);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(rest.x()), QString::number(rest.y())}).ok());
    auto& clock = startIdleClock("1");
    ASSERT_FALSE(HasFailure());

    // Every place is 20 px or more from the first one, where the watcher's
    // anchor stays: each move is a move away.
    QElapsedTimer sinceLastMove;
    for (int step = 1; step <= 10; ++step) {
        QThread::msleep(800);
        ASSERT_TRUE(
            xdotool({"mousemove", QString::number(rest.x() + 20 * step), QString::number(rest.y())})
                .ok());
        sinceLastMove.start();
        EXPECT_FALSE(standbyWindow(clock.pid())) << "standby came while the pointer was moving";
    }

    std::optional<WindowId> screen;
    waitUntil(
        [&] {
            QThread::msleep(400); // a look twice a second is plenty here
            screen = standbyWindow(clock.pid());
            return screen || !clock.isRunning();
        },
        65s);
    const qint64 cameAfter = sinceLastMove.elapsed();
    ASSERT_TRUE(screen) << "no standby within 65 s of the last pointer move";
    // 500 ticks are 50 s at the nominal rate; Qt's coarse timers may run up
    // to 5 % fast or late, and a busy machine only delays them.
    EXPECT_GE(cameAfter, 46000) << "standby came too early after the last move";
    EXPECT_LE(cameAfter, 62000) << "standby came too late after the last move";
    EXPECT_EQ(windowGeometry(*screen), kScreen);
    EXPECT_TRUE(waitUntil([] { return opaqueCursorPixels() == 0; }, 3s))
        << "the pointer is still visible on the standby screen";

    ASSERT_TRUE(xdotool({"key", "shift"}).ok());
    ASSERT_TRUE(waitUntil([&] { return !standbyWindow(clock.pid()); }, 3s))
        << "Shift did not close the standby screen";
    // The count is past the limit now: without a move it does not come back.
    EXPECT_TRUE(staysFalse([&] { return standbyWindow(clock.pid()).has_value(); }, 2s))
        << "standby came back without the pointer moving";
}

// ---- Two monitors (in a session of its own: the screen is split) ------------

// The X screen split into two monitors side by side, the left one primary,
// while this lives.
class SplitScreen {
  public:
    SplitScreen() {
        ok_ = runCommand(QStringLiteral("xrandr"),
                         {"--setmonitor", "*left", "640/169x1024/271+0+0", "screen"})
                  .ok() &&
              runCommand(QStringLiteral("xrandr"),
                         {"--setmonitor", "right", "640/169x1024/271+640+0", "none"})
                  .ok();
    }
    ~SplitScreen() {
        runCommand(QStringLiteral("xrandr"), {"--delmonitor", "right"});
        runCommand(QStringLiteral("xrandr"), {"--delmonitor", "left"});
    }
    SplitScreen(const SplitScreen&) = delete;
    SplitScreen& operator=(const SplitScreen&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

class TwoMonitors : public DesktopTest {};

// The standby screen covers the primary monitor as on one; the other
// monitor turns plain black with no pointer over it, and a click there
// closes both.
TEST_F(TwoMonitors, StandbyBlacksOutTheOtherMonitorAndClosesWithAClickThere) {
    SplitScreen split;
    ASSERT_TRUE(split.ok()) << "xrandr --setmonitor failed";
    auto& clock = startClock();
    ASSERT_TRUE(clock.waitForWindow()) << "the clock window did not appear";
    ASSERT_TRUE(doubleClickTrayIcon()) << "no tray icon in trayer's panel";

    const QRect left(0, 0, 640, 1024);
    const QRect right(640, 0, 640, 1024);
    std::vector<QRect> places;
    EXPECT_TRUE(waitUntil(
        [&] {
            places.clear();
            for (WindowId w : findWindows(clock.pid(), QStringLiteral("^Form5$")))
                places.push_back(windowGeometry(w));
            std::sort(places.begin(), places.end(),
                      [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
            return places == std::vector<QRect>{left, right};
        },
        5s))
        << places.size() << " windows titled Form5, the first at "
        << ::testing::PrintToString(places.empty() ? QRect() : places.front());

    // Black on the right; on the left the emblem (it has white stars) and
    // the lines, black below them.
    const auto blackedOut = [&](const QImage& shot) {
        return countPixels(shot, right, {0x000000}) == right.width() * right.height() &&
               areaLacks(shot, QRect(0, 512, 640, 512), kRootWhite);
    };
    const QImage shot = grabWhen(blackedOut, 5s);
    keepForViewing(shot, QStringLiteral("standby-two-monitors"));
    EXPECT_TRUE(blackedOut(shot)) << "the monitors are not both covered in black";
    EXPECT_GT(countPixels(shot, left, {kLineColour}), 0) << "no lines on the primary monitor";

    ASSERT_TRUE(xdotool({"mousemove", "960", "500"}).ok());
    EXPECT_TRUE(waitUntil([] { return opaqueCursorPixels() == 0; }, 3s))
        << "the pointer shows over the other monitor: " << opaqueCursorPixels() << " opaque pixels";
    ASSERT_TRUE(xdotool({"click", "1"}).ok());
    EXPECT_TRUE(
        waitUntil([&] { return findWindows(clock.pid(), QStringLiteral("^Form5$")).empty(); }, 3s))
        << "a click on the other monitor did not close the standby screen";
    EXPECT_TRUE(waitUntil([] { return opaqueCursorPixels() > 0; }, 3s))
        << "the pointer stayed hidden after the screen closed";
}

// A clock left on the second monitor, right of the primary, comes back
// there at the next start; a place on no monitor still gives the backup.
TEST_F(TwoMonitors, AStoredPlaceOnTheSecondMonitorIsKept) {
    SplitScreen split;
    ASSERT_TRUE(split.ok()) << "xrandr --setmonitor failed";
    const struct {
        const char* x;
        QPoint expected;
    } cases[] = {{"12000", QPoint(800, 100)}, {"30000", QPoint(20, 30)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        LaunchOptions options;
        options.settings = SettingsValues{{QStringLiteral("Position"),
                                           {{QStringLiteral("X"), QLatin1String(c.x)},
                                            {QStringLiteral("Y"), QStringLiteral("1500")},
                                            {QStringLiteral("XBackup"), QStringLiteral("300")},
                                            {QStringLiteral("YBackup"), QStringLiteral("450")}}}};
        auto& clock = startClock(options);
        const auto window = clock.waitForWindow();
        ASSERT_TRUE(window) << "the clock window did not appear";
        QPoint at;
        EXPECT_TRUE(waitUntil(
            [&] {
                at = windowGeometry(*window).topLeft();
                return at == c.expected;
            },
            3s))
            << "the clock stands at " << at.x() << "," << at.y();
        EXPECT_TRUE(clock.terminate());
    }
}

// Keys count as activity: with a limit of 5 s ("SSaverTime" 0.1) and the
// pointer resting all along, a key typed every two seconds keeps the
// standby screen away for twelve seconds; once the typing stops, it comes
// about 5 s after the last key.
TEST_F(IdleStandby, TypingWhileThePointerRestsKeepsItAway) {
    ASSERT_TRUE(xdotool({"mousemove", "900", "600"}).ok());
    auto& clock = startIdleClock("0.1");
    ASSERT_FALSE(HasFailure());

    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    QElapsedTimer typing;
    typing.start();
    while (typing.elapsed() < 12000) {
        ASSERT_TRUE(xdotool({"key", "shift"}).ok());
        sinceLastKey.start();
        QThread::msleep(2000);
        ASSERT_FALSE(standbyWindow(clock.pid())) << "standby came while the user was typing";
    }
    std::optional<WindowId> screen;
    waitUntil(
        [&] {
            screen = standbyWindow(clock.pid());
            return screen || !clock.isRunning();
        },
        15s);
    const qint64 cameAfter = sinceLastKey.elapsed();
    ASSERT_TRUE(screen) << "no standby within 15 s of the last key";
    EXPECT_GE(cameAfter, 4500) << "standby came too early after the last key";
    EXPECT_LE(cameAfter, 8000) << "standby came too late after the last key";
    ASSERT_TRUE(xdotool({"key", "shift"}).ok());
    EXPECT_TRUE(waitUntil([&] { return !standbyWindow(clock.pid()); }, 3s));
}

} // namespace
} // namespace vekta::desktop
