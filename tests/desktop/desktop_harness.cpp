/*
 * Drives the desktop under test from outside by running command-line tools (xdotool, xwininfo,
 * xprop, import, pactl, parec, sox) as child processes and parsing their text output into window
 * ids, geometries, stacking order, screenshots and loudness figures. Every child goes through
 * startInOwnGroup and, for one-off commands, finish, so a child and all its descendants can be
 * killed together when a deadline passes. ClockProcess starts the program under test with its own
 * config directory, an optional settings file written before start and optional preloaded fake
 * time; DesktopTest owns one per test and, on failure, saves the last screenshot and the program's
 * output. PrivateSessionBus and PrivateSoundServer run an isolated D-Bus daemon and PulseAudio
 * server whose addresses reach the program through the environment entries they return.
 */
#include "desktop_harness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include <csignal>
#include <grp.h>
#include <iostream>
#include <sys/prctl.h>
#include <unistd.h>

#ifndef VEKTA_BINARY
#error "VEKTA_BINARY must name the program under test"
#endif
#ifndef VEKTA_LIBFAKETIME
// An empty path here means fake time is unavailable: ClockProcess then refuses to start a program
// that asks for it and writes a note to output.log instead.
#define VEKTA_LIBFAKETIME ""
#endif

namespace vekta::desktop {

namespace {

// Shared pause between polls in waitUntil, screenshotWhen and findTrayIcon.
constexpr Millis kPollInterval = 50ms;

// QProcess's wait functions take plain int milliseconds.
int toInt(Millis m) {
    return static_cast<int>(m.count());
}

// Each helper runs in a process group of its own, so that a pipeline can be
// ended as a whole, not only the shell that runs it; and it is killed if the
// test binary itself dies.
void startInOwnGroup(QProcess& process) {
    // Runs in the child after fork and before exec. setpgid(0, 0) makes the child leader of a new
    // group whose id equals its pid, which is what lets endGroup reach a whole bash pipeline with
    // kill(-pid); PR_SET_PDEATHSIG kills the child when the parent dies.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    process.start();
}

// Kills the helper's whole process group and reaps it for up to 5 s so QProcess sees the end; a
// helper that is not running is left alone.
void endGroup(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    const auto pid = static_cast<pid_t>(process.processId());
    // A pid of 0 would turn kill(-0, …) into kill(0, …), which signals the test binary's own
    // process group.
    if (pid > 0)
        ::kill(-pid, SIGKILL);
    process.waitForFinished(5000);
}

// Waits up to 10 s for the start, then up to `deadline` for the end. A failed start returns at
// once with QProcess's error text in err and finished left false; on timeout the group is killed
// and whatever output was produced is still collected.
CommandResult finish(QProcess& process, Millis deadline) {
    CommandResult result;
    if (!process.waitForStarted(10000)) {
        result.err = process.errorString().toLocal8Bit();
        return result;
    }
    if (process.waitForFinished(toInt(deadline))) {
        // A crash ends the process but leaves finished false, since only a normal exit counts.
        result.finished = process.exitStatus() == QProcess::NormalExit;
        result.exitCode = process.exitCode();
    } else {
        endGroup(process);
    }
    result.out = process.readAllStandardOutput();
    result.err += process.readAllStandardError();
    return result;
}

// Reads "Label: 123" from xwininfo's report.
std::optional<int> xwininfoField(const QString& report, const QString& label) {
    // The label is escaped and the pattern is anchored per line, capturing a signed integer: "
    // Width: 162" gives 162. A missing line gives nothing.
    const QRegularExpression re(
        QStringLiteral("^\\s*%1:\\s*(-?\\d+)\\s*$").arg(QRegularExpression::escape(label)),
        QRegularExpression::MultilineOption);
    const auto match = re.match(report);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

// The absolute geometry in xwininfo's report. xwininfo also prints a
// relative position, 0 for a window the window manager has reparented: only
// the absolute one is the place on screen.
QRect geometryFromReport(const QString& report) {
    const auto x = xwininfoField(report, QStringLiteral("Absolute upper-left X"));
    const auto y = xwininfoField(report, QStringLiteral("Absolute upper-left Y"));
    const auto w = xwininfoField(report, QStringLiteral("Width"));
    const auto h = xwininfoField(report, QStringLiteral("Height"));
    // Any missing field yields a null QRect, which callers read as failure.
    if (!x || !y || !w || !h)
        return {};
    return QRect(*x, *y, *w, *h);
}

// xwininfo and xprop are given ids in hex: 6291463 becomes "0x600007".
QString hexId(WindowId window) {
    return QStringLiteral("0x%1").arg(window, 0, 16);
}

} // namespace

CommandResult runCommand(const QString& program, const QStringList& arguments, Millis deadline) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    startInOwnGroup(process);
    return finish(process, deadline);
}

// The whole script runs in one bash, so endGroup on a timeout ends every command of the pipeline.
CommandResult runShell(const QString& script, Millis deadline) {
    return runCommand(QStringLiteral("bash"), {QStringLiteral("-c"), script}, deadline);
}

CommandResult xdotool(const QStringList& arguments, Millis deadline) {
    return runCommand(QStringLiteral("xdotool"), arguments, deadline);
}

// The old file is deleted first so keys absent from `values` do not survive; each entry is written
// as "section/key" and synced to disk before the function returns.
void writeSettingsFile(const QString& path, const SettingsValues& values) {
    QFile::remove(path);
    QSettings file(path, QSettings::IniFormat);
    for (const auto& [section, keys] : values)
        for (const auto& [key, text] : keys)
            file.setValue(section + QLatin1Char('/') + key, text);
    file.sync();
}

// A missing file gives an empty map. Keys are split at their first slash: "Position/X" lands in
// values["Position"]["X"], and a key without a slash, "Foo", in values["General"]["Foo"], since
// mid(0) keeps the whole name.
SettingsValues readSettingsFile(const QString& path) {
    SettingsValues values;
    if (!QFileInfo::exists(path))
        return values;
    const QSettings file(path, QSettings::IniFormat);
    for (const QString& name : file.allKeys()) {
        const auto slash = name.indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QStringLiteral("General") : name.left(slash);
        values[section][name.mid(slash + 1)] = file.value(name).toString();
    }
    return values;
}

// The condition is tested before the deadline on each pass, so it runs at least once even with a
// zero deadline, and a condition that turns true during the last 50 ms sleep still counts.
bool waitUntil(const std::function<bool()>& condition, Millis deadline) {
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (condition())
            return true;
        if (clock.elapsed() >= deadline.count())
            return false;
        QThread::msleep(kPollInterval.count());
    }
}

// Lists the visible windows of `pid`, then asks for each one's name and keeps those the `title`
// regular expression matches anywhere, unless the pattern itself is anchored. Lines that do not
// parse as a non-zero id are skipped, so an empty search gives an empty list.
std::vector<WindowId> findWindows(qint64 pid, const QString& title) {
    // Without --sync: xdotool's own wait has no deadline. An empty answer
    // comes with exit code 1.
    const auto found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), QString::number(pid)});
    const QRegularExpression match(title);
    std::vector<WindowId> windows;
    for (const QByteArray& line : found.out.split('\n')) {
        bool ok = false;
        const WindowId id = line.trimmed().toULongLong(&ok);
        if (!ok || id == 0)
            continue;
        const auto name = xdotool({QStringLiteral("getwindowname"), QString::number(id)});
        QByteArray text = name.out;
        // Drops the newline xdotool prints after the name, so the text matched is the bare title.
        if (text.endsWith('\n'))
            text.chop(1);
        if (name.ok() && match.match(QString::fromUtf8(text)).hasMatch())
            windows.push_back(id);
    }
    return windows;
}

// Returns the first matching window. With `stillRunning` given, polling also stops once it reports
// false, so a program that died does not cost the full deadline; the result is then empty.
std::optional<WindowId> findWindow(qint64 pid, const QString& title, Millis deadline,
                                   const std::function<bool()>& stillRunning) {
    std::optional<WindowId> window;
    waitUntil(
        [&] {
            const auto windows = findWindows(pid, title);
            if (!windows.empty())
                window = windows.front();
            return window || (stillRunning && !stillRunning());
        },
        deadline);
    return window;
}

QRect windowGeometry(WindowId window) {
    const auto info =
        runCommand(QStringLiteral("xwininfo"), {QStringLiteral("-id"), hexId(window)});
    if (!info.ok())
        return {};
    return geometryFromReport(QString::fromLocal8Bit(info.out));
}

// An empty `property` asks xprop for every property. The text on stdout is returned whatever
// xprop's exit status.
QString windowProperty(WindowId window, const QString& property) {
    QStringList arguments{QStringLiteral("-id"), hexId(window)};
    if (!property.isEmpty())
        arguments << property;
    return QString::fromLocal8Bit(runCommand(QStringLiteral("xprop"), arguments).out);
}

// The root property lists the managed client windows in bottom-to-top stacking order, e.g. "…
// window id # 0x1200003, 0x600007"; each hex id is collected in that order.
QList<WindowId> stackingOrder() {
    const QString text = QString::fromLatin1(
        runCommand(QStringLiteral("xprop"),
                   {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")})
            .out);
    QList<WindowId> order;
    const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    for (auto matches = id.globalMatch(text); matches.hasNext();)
        order << matches.next().captured(0).toULongLong(nullptr, 16);
    return order;
}

// A larger index means higher in the stack. Both ids must be non-zero and `lower` must be listed;
// an unlisted `upper` has index -1 and so never counts as above.
bool stackedAbove(WindowId upper, WindowId lower) {
    const auto order = stackingOrder();
    return upper != 0 && lower != 0 && order.indexOf(upper) > order.indexOf(lower) &&
           order.indexOf(lower) >= 0;
}

// Returns 0 when xdotool fails.
WindowId focusedWindow() {
    const auto focus = xdotool({QStringLiteral("getwindowfocus")});
    return focus.ok() ? focus.out.trimmed().toULongLong() : 0;
}

// Keeps the program's visible override-redirect windows, the kind that bypass the window manager,
// taller than 30 px, with their absolute geometry.
std::vector<Window> popupWindows(qint64 pid) {
    const auto found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), QString::number(pid)});
    std::vector<Window> popups;
    for (const QByteArray& line : found.out.split('\n')) {
        bool ok = false;
        const WindowId id = line.trimmed().toULongLong(&ok);
        if (!ok || id == 0)
            continue;
        const auto info =
            runCommand(QStringLiteral("xwininfo"), {QStringLiteral("-id"), hexId(id)});
        if (!info.ok() || !info.out.contains("Override Redirect State: yes"))
            continue;
        const QRect geometry = windowGeometry(id);
        if (geometry.height() > 30)
            popups.push_back({id, geometry});
    }
    return popups;
}

// Presses button 1 at `from`, moves in `steps` equal parts and releases at the end. Each step is
// rounded by QPoint's division: from 0,0 to 100,0 in 3 steps visits 33, 67 and 100, so the last
// move always lands exactly on `to`; 0 steps presses and releases at `from`.
CommandResult dragPointer(QPoint from, QPoint to, int steps) {
    QStringList arguments{QStringLiteral("mousemove"), QString::number(from.x()),
                          QString::number(from.y()), QStringLiteral("mousedown"),
                          QStringLiteral("1")};
    // A short pause between the moves makes each one an event of its own.
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        arguments << QStringLiteral("sleep") << QStringLiteral("0.03")
                  << QStringLiteral("mousemove") << QString::number(p.x())
                  << QString::number(p.y());
    }
    arguments << QStringLiteral("sleep") << QStringLiteral("0.03") << QStringLiteral("mouseup")
              << QStringLiteral("1");
    return xdotool(arguments);
}

// Converted to RGB32 so pixel comparisons with screenshots do not depend on the file's format; a
// missing file gives a null image.
QImage picture(const QString& name) {
    return QImage(QStringLiteral(VEKTA_PICTURES_DIR "/%1.xpm").arg(name))
        .convertToFormat(QImage::Format_RGB32);
}

// '.' maps to glyph_dot, ':' to glyph_colon and any other character to itself, so '7' loads
// glyph_7.xpm.
QImage glyphPicture(char c) {
    const QString name = c == '.'   ? QStringLiteral("dot")
                         : c == ':' ? QStringLiteral("colon")
                                    : QString(QLatin1Char(c));
    return picture(QStringLiteral("glyph_") + name);
}

// Captures the whole root window as PNG on stdout; a failed capture gives a null image.
QImage screenshot() {
    const auto grab =
        runCommand(QStringLiteral("import"),
                   {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!grab.ok())
        return {};
    return QImage::fromData(grab.out, "PNG").convertToFormat(QImage::Format_RGB32);
}

// Returns the first non-null shot that satisfies `ready`; once the deadline has passed it returns
// the latest shot anyway, which may be null or not ready, so callers must check again, as
// grabWhenPainted does.
QImage screenshotWhen(const std::function<bool(const QImage&)>& ready, Millis deadline) {
    QElapsedTimer clock;
    clock.start();
    while (true) {
        QImage shot = screenshot();
        if ((!shot.isNull() && ready(shot)) || clock.elapsed() >= deadline.count())
            return shot;
        QThread::msleep(kPollInterval.count());
    }
}

// Compares RGB only, ignoring alpha; images of different sizes never match.
bool samePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

// The area is clipped to the image first, so an area lying wholly outside it counts as lacking the
// colour.
bool areaLacks(const QImage& image, const QRect& area, QRgb rgb) {
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF))
                return false;
    return true;
}

// Counts each pixel of the clipped area at most once, even when its colour appears in `colours`
// more than once.
int countPixels(const QImage& image, const QRect& area, std::initializer_list<QRgb> colours) {
    const QRect clipped = area & image.rect();
    int count = 0;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            for (QRgb c : colours)
                if (pixel == (c & 0xFFFFFF)) {
                    ++count;
                    break;
                }
        }
    return count;
}

// Saves into desktop-shots under the working directory, the whole shot when `area` is null;
// returns the absolute path, or an empty string when nothing was saved.
QString keepScreenshot(const QImage& shot, const QString& name, const QRect& area) {
    const QString folder = QStringLiteral("desktop-shots");
    if (shot.isNull() || !QDir().mkpath(folder))
        return {};
    const QString file =
        QFileInfo(QStringLiteral("%1/%2.png").arg(folder, name)).absoluteFilePath();
    const QImage part = area.isNull() ? shot : shot.copy(area);
    return part.save(file) ? file : QString();
}

// Two left clicks 80 ms apart at the icon's centre, well inside Qt's double-click interval.
bool doubleClickTrayIcon(Millis deadline) {
    const auto icon = findTrayIcon(programWmClass(), deadline);
    if (!icon)
        return false;
    const QPoint centre = icon->geometry.center();
    return xdotool({QStringLiteral("mousemove"), QString::number(centre.x()),
                    QString::number(centre.y()), QStringLiteral("click"),
                    QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                    QStringLiteral("80"), QStringLiteral("1")})
        .ok();
}

// The geometry of the window named "panel", null if xwininfo fails.
QRect trayPanelGeometry() {
    const auto info =
        runCommand(QStringLiteral("xwininfo"), {QStringLiteral("-name"), QStringLiteral("panel")});
    if (!info.ok())
        return {};
    return geometryFromReport(QString::fromLocal8Bit(info.out));
}

// Polls the panel's window tree until a child whose instance or class equals `wmClass`, ignoring
// case, shows up with both sides over 1 px; the tree is read at least once, even with a zero
// deadline. The returned rectangle uses the absolute position, the last two numbers of the line.
std::optional<Window> findTrayIcon(const QString& wmClass, Millis deadline) {
    // A line of `xwininfo -tree`: id, name, (instance class), size and
    // relative position, then the absolute position:
    //   0x600007 "vekta-dezez": ("vekta-dezez" "Vekta-dezez")  22x22+0+0  +1256+1001
    static const QRegularExpression line(
        QStringLiteral("^\\s*(0x[0-9a-f]+) .*\\(\"([^\"]*)\" \"([^\"]*)\"\\)\\s+"
                       "(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)\\s*$"),
        QRegularExpression::MultilineOption);
    QElapsedTimer clock;
    clock.start();
    while (true) {
        const auto tree =
            runCommand(QStringLiteral("xwininfo"),
                       {QStringLiteral("-tree"), QStringLiteral("-name"), QStringLiteral("panel")});
        auto matches = line.globalMatch(QString::fromLocal8Bit(tree.out));
        while (matches.hasNext()) {
            const auto m = matches.next();
            const bool ours = m.captured(2).compare(wmClass, Qt::CaseInsensitive) == 0 ||
                              m.captured(3).compare(wmClass, Qt::CaseInsensitive) == 0;
            const int width = m.captured(4).toInt();
            const int height = m.captured(5).toInt();
            if (ours && width > 1 && height > 1)
                return Window{m.captured(1).toULongLong(nullptr, 16),
                              QRect(m.captured(6).toInt(), m.captured(7).toInt(), width, height)};
        }
        if (clock.elapsed() >= deadline.count())
            return std::nullopt;
        QThread::msleep(kPollInterval.count());
    }
}

// dbus-daemon listens on a socket in a temporary directory and prints its address as the first
// line on stdout. The constructor waits up to 10 s for that line; if the daemon fails to start or
// prints nothing, m_address stays empty.
PrivateSessionBus::PrivateSessionBus() {
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1"),
                           QStringLiteral("--address=unix:dir=") + m_dir.path()});
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    startInOwnGroup(m_daemon);
    if (!m_daemon.waitForStarted(10000))
        return;
    QElapsedTimer waited;
    waited.start();
    while (!m_daemon.canReadLine() && waited.elapsed() < 10000 &&
           m_daemon.state() == QProcess::Running)
        m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

// The daemon is continued first because freeze may have stopped it, and a stopped process does not
// act on SIGTERM. Helpers are ended before the daemon; a daemon that ignores SIGTERM for 3 s has
// its group killed.
PrivateSessionBus::~PrivateSessionBus() {
    if (m_daemon.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_daemon.processId()), SIGCONT);
    endHelpers();
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000))
        endGroup(m_daemon);
}

// Ends helpers in reverse order of spawning: SIGTERM, up to 3 s of grace, then the whole group is
// killed.
void PrivateSessionBus::endHelpers() {
    for (auto it = m_helpers.rbegin(); it != m_helpers.rend(); ++it) {
        QProcess& helper = **it;
        if (helper.state() == QProcess::NotRunning)
            continue;
        helper.terminate();
        if (!helper.waitForFinished(3000))
            endGroup(helper);
    }
    m_helpers.clear();
}

// SIGSTOP leaves the daemon alive but unresponsive until the destructor continues it.
void PrivateSessionBus::freeze() {
    if (m_daemon.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_daemon.processId()), SIGSTOP);
}

QString PrivateSessionBus::environmentEntry() const {
    return QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + m_address;
}

// The helper gets the system environment plus this bus's address, with stdout and stderr merged
// into `log`, or discarded when `log` is empty. It is kept in m_helpers even when it failed to
// start, so endHelpers still accounts for it.
bool PrivateSessionBus::spawn(const QString& program, const QStringList& arguments,
                              const QString& log) {
    auto helper = std::make_unique<QProcess>();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    helper->setProcessEnvironment(environment);
    helper->setProgram(program);
    helper->setArguments(arguments);
    helper->setProcessChannelMode(QProcess::MergedChannels);
    helper->setStandardOutputFile(log.isEmpty() ? QProcess::nullDevice() : log);
    startInOwnGroup(*helper);
    const bool started = helper->waitForStarted(10000);
    m_helpers.push_back(std::move(helper));
    return started;
}

// Like runCommand, with the same deadline handling, but the command talks to this bus.
CommandResult PrivateSessionBus::run(const QString& program, const QStringList& arguments,
                                     Millis deadline) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(arguments);
    startInOwnGroup(process);
    return finish(process, deadline);
}

// The runtime directory is made owner-only before the server starts; m_answering records whether
// pactl got an answer.
PrivateSoundServer::PrivateSoundServer() {
    QDir(m_dir.path()).mkpath(QStringLiteral("xdg"));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("xdg")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_answering = start();
}

PrivateSoundServer::~PrivateSoundServer() {
    stop();
}

// The native socket sits under xdg/pulse because start points XDG_RUNTIME_DIR at xdg.
QString PrivateSoundServer::address() const {
    return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("xdg/pulse/native"));
}

QString PrivateSoundServer::environmentEntry() const {
    return QStringLiteral("PULSE_SERVER=") + address();
}

void PrivateSoundServer::freeze() {
    if (m_server && m_server->state() != QProcess::NotRunning)
        ::kill(pid_t(m_server->processId()), SIGSTOP);
}

void PrivateSoundServer::thaw() {
    if (m_server && m_server->state() != QProcess::NotRunning)
        ::kill(pid_t(m_server->processId()), SIGCONT);
}

// Stops the old server, thawing it first if frozen, and waits again for a new one to answer.
bool PrivateSoundServer::restart() {
    stop();
    m_answering = start();
    return m_answering;
}

// HOME and XDG_RUNTIME_DIR point into the temporary directory, and an inherited PULSE_SERVER is
// removed from the server's own environment. With -n the server loads only the listed modules: a
// null sink named "null", whose monitor SinkRecording records, an anonymous unix socket and
// always-sink; idle exit is off. It counts as ready once it is running and `pactl info` succeeds
// against it, each try bounded to 5 s, within 15 s overall.
bool PrivateSoundServer::start() {
    m_server = std::make_unique<QProcess>();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("xdg")));
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.remove(QStringLiteral("PULSE_SERVER"));
    m_server->setProcessEnvironment(environment);
    m_server->setProgram(QStringLiteral("pulseaudio"));
    m_server->setArguments({QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                            QStringLiteral("--exit-idle-time=-1"),
                            QStringLiteral("--use-pid-file=no"),
                            QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
                            QStringLiteral("module-null-sink sink_name=null"), QStringLiteral("-L"),
                            QStringLiteral("module-native-protocol-unix auth-anonymous=1"),
                            QStringLiteral("-L"), QStringLiteral("module-always-sink")});
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    m_server->setStandardOutputFile(m_dir.filePath(QStringLiteral("pulseaudio.log")));
    startInOwnGroup(*m_server);
    if (!m_server->waitForStarted(10000))
        return false;
    return waitUntil(
        [&] {
            return m_server->state() == QProcess::Running &&
                   runShell(QStringLiteral("PULSE_SERVER='%1' pactl info").arg(address()), 5s).ok();
        },
        15s);
}

// Thawed first so a frozen server can act on SIGTERM; after 5 s its group is killed.
void PrivateSoundServer::stop() {
    if (!m_server || m_server->state() == QProcess::NotRunning)
        return;
    thaw();
    m_server->terminate();
    if (!m_server->waitForFinished(5000))
        endGroup(*m_server);
}

// 16-bit stereo at 44100 Hz: 3 s give 3 × 44100 × 2 × 2 = 529200 bytes. The three placeholders are
// filled in order, bytes, directory, server prefix; an empty `server` leaves parec to use the
// environment's server.
SinkRecording::SinkRecording(int seconds, const QString& server) : m_seconds(seconds) {
    // parec is not stopped by a signal (it would drop its buffered tail) but
    // by head closing the pipe after the wanted number of bytes; a small
    // latency would drag the sink's latency down and break the program's
    // own playback.
    const qint64 bytes = qint64(seconds) * 44100 * 2 * 2;
    m_recorder.setProgram(QStringLiteral("bash"));
    m_recorder.setArguments(
        {QStringLiteral("-c"),
         QStringLiteral("%3parec --raw -d null.monitor --format=s16le --rate=44100 --channels=2 "
                        "--latency-msec=200 | head -c %1 > '%2/rec.raw'")
             .arg(bytes)
             .arg(m_dir.path())
             .arg(server.isEmpty() ? QString()
                                   : QStringLiteral("PULSE_SERVER='%1' ").arg(server))});
    startInOwnGroup(m_recorder);
    m_recorder.waitForStarted(10000);
}

SinkRecording::~SinkRecording() {
    endGroup(m_recorder);
}

// True once rec.raw holds any bytes, meaning samples have flowed through the pipe.
bool SinkRecording::waitUntilRecording(Millis deadline) {
    const QString raw = m_dir.filePath(QStringLiteral("rec.raw"));
    const auto started = [&] { return QFileInfo(raw).size() > 0; };
    return waitUntil(started, deadline);
}

// Allows the recording time plus 15 s for head to close the pipe, else the group is killed. A file
// short of the exact byte count, 352800 for 2 s, gives nothing; otherwise sox converts the raw
// samples to WAV and its stat report on stderr is parsed.
std::optional<double> SinkRecording::rms() {
    if (!m_recorder.waitForFinished((m_seconds + 15) * 1000)) {
        endGroup(m_recorder);
        return std::nullopt;
    }
    const QString raw = m_dir.filePath(QStringLiteral("rec.raw"));
    if (QFileInfo(raw).size() != qint64(m_seconds) * 44100 * 2 * 2)
        return std::nullopt;
    const auto stat = runShell(
        QStringLiteral("cd '%1' && sox -t raw -r 44100 -e signed-integer -b 16 -c 2 rec.raw "
                       "rec.wav && sox rec.wav -n stat")
            .arg(m_dir.path()),
        30s);
    // sox prints its statistics on stderr: "RMS     amplitude:     0.180000".
    static const QRegularExpression rmsLine(QStringLiteral("RMS\\s+amplitude:\\s*([0-9.eE+-]+)"));
    const auto match = rmsLine.match(QString::fromLocal8Bit(stat.err));
    if (!stat.ok() || !match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

// settingsText, written byte for byte, takes precedence over settings. XDG_CONFIG_HOME points at
// this run's config directory, so the program reads and writes config/Vekta_Devur.conf there.
// Inherited fake-time variables are removed first; entries from options.environment, "NAME=value",
// are applied after and can override them; unsetEnvironment is applied last and wins over both.
ClockProcess::ClockProcess(const LaunchOptions& options) {
    const QString config = configHome();
    QDir().mkpath(config);
    if (options.settingsText) {
        QFile file(settingsPath());
        if (file.open(QIODevice::WriteOnly))
            file.write(*options.settingsText);
    } else if (options.settings) {
        writeSettingsFile(settingsPath(), *options.settings);
    }

    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    for (const char* name : {"LD_PRELOAD", "FAKETIME", "FAKETIME_DONT_FAKE_MONOTONIC"})
        environment.remove(QString::fromLatin1(name));
    if (options.fakeTime) {
        // The library is preloaded instead of using the faketime wrapper,
        // which forks: this way the PID is the program's own.
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VEKTA_LIBFAKETIME));
        // The '@' prefix makes libfaketime start the clock at that moment and let it run on; the
        // monotonic clock is left real.
        environment.insert(QStringLiteral("FAKETIME"), QLatin1Char('@') + *options.fakeTime);
        environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    }
    for (const QString& entry : options.environment) {
        const auto equals = entry.indexOf(QLatin1Char('='));
        environment.insert(entry.left(equals), entry.mid(equals + 1));
    }
    for (const QString& name : options.unsetEnvironment)
        environment.remove(name);
    // Without the library the program is not started at all: started() then reports false and the
    // note in output.log explains why.
    if (options.fakeTime && QStringLiteral(VEKTA_LIBFAKETIME).isEmpty()) {
        QFile log(m_dir.filePath(QStringLiteral("output.log")));
        if (log.open(QIODevice::WriteOnly))
            log.write("libfaketime.so.1 was not found when the tests were configured\n");
        return;
    }

    m_process.setProgram(options.program);
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_dir.path());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("output.log")));
    m_process.setStandardInputFile(QProcess::nullDevice());
    // Should the test binary crash, the program still gets its SIGTERM. The
    // death signal goes with a change of user, so it comes after that.
    m_process.setChildProcessModifier([runAs = options.runAs] {
        if (runAs && (::setgroups(0, nullptr) != 0 || ::setgid(runAs->second) != 0 ||
                      ::setuid(runAs->first) != 0))
            ::_exit(126);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    m_process.start();
    // m_pid is set only after a successful start.
    if (m_process.waitForStarted(10000))
        m_pid = m_process.processId();
}

// Waits 5 s for the program to end on SIGTERM, then kills it.
ClockProcess::~ClockProcess() {
    if (!isRunning())
        return;
    if (!terminate(5s)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ClockProcess::isRunning() const {
    if (m_process.state() == QProcess::NotRunning)
        return false;
    // QProcess learns of the end only while it waits or the event loop runs.
    const_cast<QProcess&>(m_process).waitForFinished(1);
    return m_process.state() != QProcess::NotRunning;
}

QString ClockProcess::configHome() const {
    return m_dir.filePath(QStringLiteral("config"));
}

QString ClockProcess::settingsPath() const {
    return configHome() + QStringLiteral("/Vekta_Devur.conf");
}

QString ClockProcess::output() const {
    QFile log(m_dir.filePath(QStringLiteral("output.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(log.readAll());
}

QStringList ClockProcess::outputLines() const {
    return output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Reads one line of /proc/<pid>/status, such as "VmRSS:   12345 kB", giving 12345; -1 when the
// process is gone or the field is absent. `field` is used in the pattern unescaped.
qint64 ClockProcess::statusKb(const QString& field) const {
    QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s*(\\d+) kB$").arg(field),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The title must be exactly "Form2"; polling stops early when the program exits.
std::optional<WindowId> ClockProcess::waitForWindow(Millis deadline) {
    if (!started())
        return std::nullopt;
    return findWindow(m_pid, QStringLiteral("^Form2$"), deadline, [this] { return isRunning(); });
}

// True at once when the program has already ended; otherwise SIGTERM and whether it ended within
// `deadline`.
bool ClockProcess::terminate(Millis deadline) {
    if (!isRunning())
        return true;
    m_process.terminate();
    return m_process.waitForFinished(toInt(deadline));
}

// Sends any signal directly to the program's pid and waits for it to end; true at once if it
// already has.
bool ClockProcess::signalAndWait(int signal, Millis deadline) {
    if (!isRunning())
        return true;
    ::kill(pid_t(m_pid), signal);
    return m_process.waitForFinished(toInt(deadline));
}

bool ClockProcess::waitForExit(Millis deadline) {
    if (!isRunning())
        return true;
    return m_process.waitForFinished(toInt(deadline));
}

// -1 while the program runs or after it ended on a signal or crash.
int ClockProcess::exitCode() const {
    if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

// Copies the binary and the three WAV files next to it into a private directory. The &&
// short-circuits, so after the first failed copy the rest are skipped and ok_ stays false.
ProgramCopy::ProgramCopy() {
    const QFileInfo binary(QStringLiteral(VEKTA_BINARY));
    ok_ = QFile::copy(binary.filePath(), program());
    for (const char* cue : {"1.wav", "2.wav", "13.wav"})
        ok_ = ok_ && QFile::copy(binary.dir().filePath(QLatin1String(cue)), file(cue));
}

QString ProgramCopy::program() const {
    return dir_.filePath(QFileInfo(QStringLiteral(VEKTA_BINARY)).fileName());
}

QString programWmClass() {
    return QFileInfo(QStringLiteral(VEKTA_BINARY)).fileName();
}

// With the layout in twips, the panel starts at px(50) = 3 px and the button is px(450) = 30 px
// wide, so 18, 18 is the button's centre, 3 + 15.
bool clickRoundButton(ClockProcess& clock, Millis deadline) {
    const auto window = clock.waitForWindow(deadline);
    if (!window)
        return false;
    // The button is the round end at the window's left.
    const QPoint button = windowGeometry(*window).topLeft() + QPoint(18, 18);
    return xdotool({QStringLiteral("mousemove"), QString::number(button.x()),
                    QString::number(button.y()), QStringLiteral("click"), QStringLiteral("1")})
        .ok();
}

// Replacing m_clock destroys any clock started earlier in the test, which terminates it.
ClockProcess& DesktopTest::startClock(const LaunchOptions& options) {
    m_clock = std::make_unique<ClockProcess>(options);
    EXPECT_TRUE(m_clock->started()) << "could not start " << VEKTA_BINARY;
    return *m_clock;
}

// Each grab is kept so TearDown can save the last one on failure.
QImage DesktopTest::grab() {
    m_lastShot = screenshot();
    EXPECT_FALSE(m_lastShot.isNull()) << "import -window root failed";
    return m_lastShot;
}

QImage DesktopTest::grabWhen(const std::function<bool(const QImage&)>& ready, Millis deadline) {
    m_lastShot = screenshotWhen(ready, deadline);
    return m_lastShot;
}

// The area counts as painted once none of its pixels is kRootWhite. If no such shot comes within
// `deadline`, a failure is recorded and a null image returned, though m_lastShot keeps the last
// attempt for TearDown.
QImage DesktopTest::grabWhenPainted(const QRect& area, Millis deadline) {
    const auto painted = [&](const QImage& shot) { return areaLacks(shot, area, kRootWhite); };
    m_lastShot = screenshotWhen(painted, deadline);
    if (m_lastShot.isNull() || !painted(m_lastShot)) {
        ADD_FAILURE() << "the window at " << area.x() << "," << area.y() << " size " << area.width()
                      << "x" << area.height() << " was not painted within " << deadline.count()
                      << " ms";
        return {};
    }
    return m_lastShot;
}

// Parameterised tests have slashes in both parts of their name, e.g. "Modes/ClockFace" and
// "ShowsTheReadingInTheWorkedSlots/Time", which are turned into underscores to form one file name.
// The clock is destroyed, and so terminated, whether or not the test failed.
void DesktopTest::TearDown() {
    if (HasFailure()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name =
            QStringLiteral("%1.%2")
                .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()))
                .replace(QLatin1Char('/'), QLatin1Char('_'));
        if (!m_lastShot.isNull() && QDir().mkpath(QStringLiteral("desktop-failures"))) {
            const QString file = QStringLiteral("desktop-failures/%1.png").arg(name);
            if (m_lastShot.save(file))
                std::cerr << "last screenshot: " << QFileInfo(file).absoluteFilePath().toStdString()
                          << "\n";
        }
        if (m_clock)
            std::cerr << "program output:\n" << m_clock->output().toStdString() << "\n";
    }
    m_clock.reset();
}

} // namespace vekta::desktop
