#pragma once

// Drives the real program on a real X desktop: the private session of
// with-desktop.sh (Xvfb, openbox, trayer, PulseAudio). Everything is observed
// from outside, the way a user or another program would see it: windows by
// PID and title, geometry, screenshots, window properties, the settings file
// and the sound that reaches the null sink. Every process started here is
// ended when its owner goes out of scope, however the test ends.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sys/types.h>
#include <utility>
#include <vector>

// Readable values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << p.x() << "," << p.y();
}
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}
inline void PrintTo(const QImage& image, std::ostream* os) {
    *os << "image " << image.width() << "x" << image.height();
}

namespace vekta::desktop {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;
using WindowId = quint64;

// The outcome of a helper command (xdotool, xprop, import, ...).
struct CommandResult {
    bool finished = false; // ended by itself before its deadline
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    bool ok() const { return finished && exitCode == 0; }
};

// Runs a command to its end; it is killed when the deadline passes.
CommandResult runCommand(const QString& program, const QStringList& arguments,
                         Millis deadline = 10s);
// Runs a bash script (for pipelines) the same way.
CommandResult runShell(const QString& script, Millis deadline = 10s);

// xdotool with the given arguments, e.g. {"mousemove", "10", "20", "click", "1"}.
CommandResult xdotool(const QStringList& arguments, Millis deadline = 5s);

// Settings as the program keeps them: section -> key -> text.
using SettingsValues = std::map<QString, std::map<QString, QString>>;

// Writes the values to an INI file, the format of the program's settings file.
void writeSettingsFile(const QString& path, const SettingsValues& values);
// Every key of an INI file; empty when the file does not exist.
SettingsValues readSettingsFile(const QString& path);

// One window of the X server.
struct Window {
    WindowId id = 0;
    QRect geometry; // absolute, in screen pixels
};

// Polls `condition` every 50 ms until it holds or the deadline passes.
// True when it held.
bool waitUntil(const std::function<bool()>& condition, Millis deadline);
// True when `condition` holds at none of the polls over `duration`.
inline bool staysFalse(const std::function<bool()>& condition, Millis duration) {
    return !waitUntil(condition, duration);
}

// Every viewable window of process `pid` whose title matches the regular
// expression `title`, now. The match is case-sensitive (xdotool's own match
// ignores case, so "VEKTA-Dezez" would also find the tray icon's "vekta-dezez").
std::vector<WindowId> findWindows(qint64 pid, const QString& title);
// The first such window, polled until the deadline. Gives up early when
// `stillRunning` turns false.
std::optional<WindowId> findWindow(qint64 pid, const QString& title, Millis deadline,
                                   const std::function<bool()>& stillRunning = {});
// Absolute position and size, as xwininfo reports them. Empty when unknown.
QRect windowGeometry(WindowId window);
// xprop's text for one property of a window, or for all of them when empty.
QString windowProperty(WindowId window, const QString& property = {});
// The window that has the keyboard focus; 0 when none or unknown.
WindowId focusedWindow();
// The windows the window manager manages, bottom to top as it stacks them
// (_NET_CLIENT_LIST_STACKING).
QList<WindowId> stackingOrder();
// Whether `upper` is stacked above `lower`.
bool stackedAbove(WindowId upper, WindowId lower);

// The pop-up menus of process `pid` that are open now: viewable
// override-redirect windows taller than 30 px (the tray icon, which is
// override-redirect too, is 22 px high). A menu and its open submenu are two.
std::vector<Window> popupWindows(qint64 pid);

// Presses the left button at `from`, moves the pointer to `to` in `steps`
// equal moves and releases the button there, as one xdotool command.
CommandResult dragPointer(QPoint from, QPoint to, int steps = 6);

// A picture the program carries, by its file name without the ending
// ("end_cap_right"), read from the source tree, so that checks follow the
// pictures as they are drawn.
QImage picture(const QString& name);
// The glyph picture for a digit, "." or ":".
QImage glyphPicture(char c);

// The whole screen. A null image when the grab failed.
QImage screenshot();
// Screenshots until `ready` accepts one or the deadline passes; returns the
// last one taken either way (check it with `ready` again if it matters).
QImage screenshotWhen(const std::function<bool(const QImage&)>& ready, Millis deadline);
// True when both images have the same size and the same colour (alpha
// aside) at every pixel. QImage's == also compares formats and colour spaces,
// and a screenshot read from PNG carries sRGB where a picture file has none.
bool samePixels(const QImage& a, const QImage& b);
// True when no pixel of `area` (clipped to the image) has the colour `rgb`.
bool areaLacks(const QImage& image, const QRect& area, QRgb rgb);
// How many pixels of `area` (clipped to the image) have one of the colours
// (alpha aside).
int countPixels(const QImage& image, const QRect& area, std::initializer_list<QRgb> colours);

// Saves a screenshot, or the part `area` of it, as desktop-shots/<name>.png
// in the working directory (the build folder under ctest), for a person to
// look at. Returns the file's path; empty when it could not be written.
QString keepScreenshot(const QImage& shot, const QString& name, const QRect& area = {});

// The program's icon in the notification area: a window of the program's
// WM_CLASS inside trayer's panel, polled until the deadline. Only the panel's
// subtree is searched, because the clock window has the same WM_CLASS.
std::optional<Window> findTrayIcon(const QString& wmClass, Millis deadline);
// Double-clicks the program's tray icon with the left button, once it is
// embedded (which asks for the standby screen). False when there is no icon.
bool doubleClickTrayIcon(Millis deadline = 10s);
// trayer's panel on the screen; empty when there is none. Its width follows
// the icons it holds.
QRect trayPanelGeometry();

// Records the null sink's monitor while the test goes on; rms() waits for
// the end of the recording and returns the RMS amplitude sox measures over
// it (about 0.18 for a tone, 0 for silence). Monitor data arrives in bursts,
// so ask "was there sound in these seconds", not when it started.
class SinkRecording {
  public:
    // `server` is a PulseAudio server address (PrivateSoundServer::address());
    // the session's server when empty.
    explicit SinkRecording(int seconds, const QString& server = {});
    ~SinkRecording();
    SinkRecording(const SinkRecording&) = delete;
    SinkRecording& operator=(const SinkRecording&) = delete;

    // Waits until the first data of the monitor has arrived: from then on
    // the recording runs, and sound played now falls inside it. Connecting
    // to the server can take a second or two.
    bool waitUntilRecording(Millis deadline = 10s);
    // Empty when the recording or the measurement failed.
    std::optional<double> rms();

  private:
    int m_seconds;
    QTemporaryDir m_dir;
    QProcess m_recorder;
};

// A PulseAudio server of one test's own, with a null sink like the
// session's, that the test may freeze (SIGSTOP), thaw and restart. The
// program reaches it through environmentEntry(); everything is ended with the
// object.
class PrivateSoundServer {
  public:
    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Running and answering.
    bool ok() const { return m_answering; }
    QString address() const;
    // "PULSE_SERVER=...", for LaunchOptions::environment.
    QString environmentEntry() const;
    // SIGSTOP and SIGCONT: a server that stops answering, and comes back.
    void freeze();
    void thaw();
    // Ends the server (SIGTERM) and starts a new one on the same socket,
    // as a restart of the user's sound server does. True when the new one
    // answers.
    bool restart();

  private:
    bool start();
    void stop();
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    bool m_answering = false;
};

// A private D-Bus session bus for one test: a dbus-daemon of its own, with
// helper services on it (a tray host, fake desktop services). Everything is
// ended with the object, the helpers before the bus.
class PrivateSessionBus {
  public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool ok() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // "DBUS_SESSION_BUS_ADDRESS=...", for LaunchOptions::environment.
    QString environmentEntry() const;
    // Starts a helper with this bus as its session bus; its output goes to
    // `log` when given. False when it could not be started.
    bool spawn(const QString& program, const QStringList& arguments, const QString& log = {});
    // Runs a command on this bus to its end.
    CommandResult run(const QString& program, const QStringList& arguments, Millis deadline = 10s);
    // Ends the helpers started so far, the last first; the bus goes on.
    void endHelpers();
    // A file in a folder that lives as long as the bus, for helpers' logs.
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Stops the bus daemon (SIGSTOP), as a hung one: it still accepts
    // connections and answers nothing. It goes on when the object ends.
    void freeze();

  private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    std::vector<std::unique_ptr<QProcess>> m_helpers;
    QString m_address;
};

// How to start the program.
struct LaunchOptions {
    // The settings file to start with; none at all when empty.
    std::optional<SettingsValues> settings;
    // Start time of the program's wall clock, "YYYY-MM-DD hh:mm:ss", run on
    // from there by libfaketime; may end in " x10" to run it ten times
    // faster. Timers keep their real rate. The real clock when empty.
    std::optional<QString> fakeTime;
    // Further environment entries, "NAME=value", and names to remove.
    QStringList environment;
    QStringList unsetEnvironment;
    // The executable: a copy elsewhere for tests that change the sound files
    // beside it.
    QString program = QStringLiteral(VEKTA_BINARY);
    // The settings file's bytes as they are, for files the program must
    // cope with; written instead of `settings`.
    std::optional<QByteArray> settingsText;
    // Run the program as this user and group instead of the test's own (the
    // test must run as root): file permissions do not stop root.
    std::optional<std::pair<uid_t, gid_t>> runAs;
};

// The program under test, started with a fresh configuration directory of its
// own. The destructor ends it: SIGTERM first, SIGKILL when that is ignored.
class ClockProcess {
  public:
    explicit ClockProcess(const LaunchOptions& options = {});
    ~ClockProcess();
    ClockProcess(const ClockProcess&) = delete;
    ClockProcess& operator=(const ClockProcess&) = delete;

    bool started() const { return m_pid > 0; }
    qint64 pid() const { return m_pid; }
    bool isRunning() const;
    // The program's own folder, its working directory.
    QString folder() const { return m_dir.path(); }
    QString configHome() const;
    QString settingsPath() const;
    SettingsValues settings() const { return readSettingsFile(settingsPath()); }
    // Everything the program wrote to stdout and stderr so far, whole and as
    // lines without empty ones.
    QString output() const;
    QStringList outputLines() const;
    // Kernel figures of the running process, e.g. "VmHWM" (peak resident
    // memory), in kB; -1 when unknown.
    qint64 statusKb(const QString& field) const;

    // The clock window ("Form2") once it is mapped.
    std::optional<WindowId> waitForWindow(Millis deadline = 20s);

    // SIGTERM, then waits. True when the program ended within the deadline.
    bool terminate(Millis deadline = 5s);
    // Sends the signal and waits for the end. True when it ended in time.
    bool signalAndWait(int signal, Millis deadline);
    // Waits for the program to end by itself.
    bool waitForExit(Millis deadline);
    // The exit code once it has ended normally; -1 after a crash or signal.
    int exitCode() const;

  private:
    QTemporaryDir m_dir;
    QProcess m_process;
    qint64 m_pid = 0;
};

// Clicks the round button of the program's clock window, which plays the
// mode cue. False when no window came up within the deadline.
bool clickRoundButton(ClockProcess& clock, Millis deadline = 20s);

// The program with its cues in a folder of its own, for tests that change
// the cues: they are looked up beside the resolved executable, so a copy
// finds the copied ones.
class ProgramCopy {
  public:
    ProgramCopy();
    bool ok() const { return ok_; }
    QString program() const;
    QString file(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    QString folder() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    bool ok_ = false;
};

// The program's WM_CLASS: Qt takes it from the binary's name.
QString programWmClass();

// A test that starts the program. When the test fails, the last screenshot it
// took is kept as desktop-failures/<suite>.<test>.png in the working directory
// and the program's output is printed.
class DesktopTest : public ::testing::Test {
  protected:
    // Starts the program; the test fails when it cannot be started.
    ClockProcess& startClock(const LaunchOptions& options = {});
    ClockProcess& clock() { return *m_clock; }

    // A screenshot, kept for the failure report.
    QImage grab();
    // Screenshots until `ready` accepts one; the last one is kept for the
    // failure report and returned either way (check it with `ready` again).
    QImage grabWhen(const std::function<bool(const QImage&)>& ready, Millis deadline);
    // The first screenshot in which `area` shows no pixel of the root's white,
    // i.e. the window there has painted itself; null after the deadline.
    QImage grabWhenPainted(const QRect& area, Millis deadline = 5s);

    void TearDown() override;

  private:
    std::unique_ptr<ClockProcess> m_clock;
    QImage m_lastShot;
};

// The root window's colour: Xvfb runs with -wr.
inline constexpr QRgb kRootWhite = 0xFFFFFFFF;

} // namespace vekta::desktop
