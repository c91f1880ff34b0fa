// Times what the user sees on an X display, for the desktop benchmarks.
//
//   bench_probe first-frame OUT NAME RX RY RW RH -- PROGRAM ARGS...
//       Becomes PROGRAM (same PID, so the caller's $! is the program) after
//       leaving behind a watcher that writes to OUT the milliseconds from the
//       exec to the first screen contents that show ink in the region
//       (RX, RY, RW, RH) of the viewable window titled NAME (RW = 0: the
//       whole window), or "timeout".
//   bench_probe click NAME BX BY RX RY RW RH COUNT
//       COUNT times: presses the left button at (BX, BY) in the window NAME,
//       releases it 50 ms later and prints the milliseconds from the release
//       to the screen showing a changed picture in the region.
//   bench_probe tray-standby CLASS COUNT [HOLD_MS]
//       COUNT times: double-clicks the icon of class CLASS in the tray panel
//       and prints the milliseconds from the second press to a black screen
//       (the full-screen standby window), then closes it with a key, after
//       HOLD_MS (default 0).
//   bench_probe tray-menu CLASS
//       Opens the menu of the icon of class CLASS in the tray panel with a
//       right click and closes it with Escape a second later.
//   bench_probe changes NAME RX RY RW RH SECONDS
//       Watches the region of the window NAME for SECONDS and prints, for
//       each new picture in it, the wall-clock (CLOCK_REALTIME) milliseconds
//       at which the read that first showed it began: "change_ms=...".
//   bench_probe idle-standby COUNT
//       COUNT times: moves the pointer to a new place 100 px on (even
//       rounds) or types a key (odd rounds), prints the milliseconds from
//       that input to a black screen (the standby screen after idle time)
//       and closes it with a click.
//   bench_probe black-screen EPOCH_MS SECONDS
//       Prints the milliseconds from the wall-clock instant EPOCH_MS to a
//       black screen, waiting at most SECONDS.
//
// Every wait polls the screen once a millisecond (an XGetImage of the region
// or of three pixels, a fraction of a millisecond on Xvfb); a time is taken
// when the reply that first shows the change arrives, so the change happened
// at most one poll (about 1.3 ms) earlier. The screen is the X server's frame
// buffer: with Xvfb and no compositor that is the picture the user would see.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMinInk = 20;     // pixels apart from the background that count as a reading
constexpr int kMinChanged = 10; // pixels that must differ to count as a new picture

double nowMs(clockid_t clock = CLOCK_MONOTONIC) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void pause(double ms) {
    timespec ts{static_cast<time_t>(ms / 1000),
                static_cast<long>(static_cast<long long>(ms * 1e6) % 1000000000LL)};
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

bool viewable(Display* dpy, Window w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

// Depth-first search for a viewable window whose WM_NAME, or one of its
// WM_CLASS strings, is `name`.
Window findWindow(Display* dpy, Window under, const std::string& name, bool byClass) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, under, &root, &parent, &children, &n))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        const Window c = children[i];
        bool match = false;
        if (byClass) {
            XClassHint hint{};
            if (XGetClassHint(dpy, c, &hint)) {
                match = (hint.res_name && name == hint.res_name) ||
                        (hint.res_class && name == hint.res_class);
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
        } else {
            char* title = nullptr;
            if (XFetchName(dpy, c, &title) && title) {
                match = name == title;
                XFree(title);
            }
        }
        if (match && viewable(dpy, c))
            found = c;
        else
            found = findWindow(dpy, c, name, byClass);
    }
    if (children)
        XFree(children);
    return found;
}

// The region of window `w` in root coordinates, clipped to the screen.
std::optional<Rect> regionOnScreen(Display* dpy, Window w, Rect r) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable)
        return std::nullopt;
    if (r.w <= 0 || r.h <= 0)
        r = {0, 0, a.width, a.height};
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), r.x, r.y, &x, &y, &child))
        return std::nullopt;
    const int sw = DisplayWidth(dpy, DefaultScreen(dpy));
    const int sh = DisplayHeight(dpy, DefaultScreen(dpy));
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + r.w, sw), bottom = std::min(y + r.h, sh);
    if (right <= left || bottom <= top)
        return std::nullopt;
    return Rect{left, top, right - left, bottom - top};
}

std::vector<unsigned long> grab(Display* dpy, const Rect& r) {
    std::vector<unsigned long> pixels;
    XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), r.x, r.y, unsigned(r.w), unsigned(r.h),
                            AllPlanes, ZPixmap);
    if (!img)
        return pixels;
    pixels.reserve(std::size_t(r.w) * std::size_t(r.h));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            pixels.push_back(XGetPixel(img, x, y) & 0xffffff);
    XDestroyImage(img);
    return pixels;
}

// Pixels that differ from the most frequent colour (the background).
int ink(const std::vector<unsigned long>& pixels) {
    std::unordered_map<unsigned long, int> count;
    int most = 0;
    for (unsigned long p : pixels)
        most = std::max(most, ++count[p]);
    return int(pixels.size()) - most;
}

int changed(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
    if (a.size() != b.size())
        return int(std::max(a.size(), b.size()));
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

Display* open() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "bench_probe: cannot open the display\n");
        std::exit(1);
    }
    return dpy;
}

// True when three pixels far apart (top right, left middle, bottom middle)
// are all black: a black window covers the screen, whose root is white. The
// top left is left out, since the clock window may stand there.
bool screenBlack(Display* dpy) {
    const int sw = DisplayWidth(dpy, DefaultScreen(dpy));
    const int sh = DisplayHeight(dpy, DefaultScreen(dpy));
    for (const Rect r :
         {Rect{sw - 6, 5, 1, 1}, Rect{5, sh / 2, 1, 1}, Rect{sw / 2, sh - 40, 1, 1}}) {
        const auto p = grab(dpy, r);
        if (p.empty() || p[0] > 0x101010)
            return false;
    }
    return true;
}

void click(Display* dpy, unsigned button, bool press) {
    XTestFakeButtonEvent(dpy, button, press ? True : False, CurrentTime);
    XSync(dpy, False);
}

void moveTo(Display* dpy, int x, int y) {
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XSync(dpy, False);
}

void typeKey(Display* dpy, KeyCode key) {
    XTestFakeKeyEvent(dpy, key, True, CurrentTime);
    XTestFakeKeyEvent(dpy, key, False, CurrentTime);
    XSync(dpy, False);
}

Rect parseRect(char** a) {
    return {std::atoi(a[0]), std::atoi(a[1]), std::atoi(a[2]), std::atoi(a[3])};
}

// The watcher side of first-frame: runs in a grandchild of the program.
void watchFirstFrame(const char* out, const std::string& name, Rect region, pid_t program,
                     double t0) {
    const double deadline = t0 + 300000; // valgrind starts slowly
    std::string result = "timeout";
    Display* dpy = nullptr;
    Window w = 0;
    while (nowMs() < deadline && kill(program, 0) == 0) {
        if (!dpy)
            dpy = XOpenDisplay(nullptr);
        if (dpy) {
            if (!w || !viewable(dpy, w))
                w = findWindow(dpy, DefaultRootWindow(dpy), name, false);
            if (w) {
                if (const auto r = regionOnScreen(dpy, w, region);
                    r && ink(grab(dpy, *r)) >= kMinInk) {
                    char text[32];
                    std::snprintf(text, sizeof text, "%.1f", nowMs() - t0);
                    result = text;
                    break;
                }
            }
        }
        pause(1);
    }
    // Written aside and renamed, so a reader never sees half a line.
    const std::string part = std::string(out) + ".part";
    if (FILE* f = std::fopen(part.c_str(), "w")) {
        std::fprintf(f, "%s\n", result.c_str());
        std::fclose(f);
        std::rename(part.c_str(), out);
    }
}

int firstFrame(int argc, char** argv) {
    // first-frame OUT NAME RX RY RW RH -- PROGRAM ...
    if (argc < 10 || std::strcmp(argv[8], "--") != 0)
        return 2;
    const char* out = argv[2];
    const std::string name = argv[3];
    const Rect region = parseRect(argv + 4);
    const pid_t program = getpid();
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return 1;
    const pid_t child = fork();
    if (child == 0) {
        // The watcher is a grandchild, so the program never has a child of
        // ours left to reap.
        if (fork() == 0) {
            close(pipeFd[1]);
            double t0 = 0;
            if (read(pipeFd[0], &t0, sizeof t0) != sizeof t0)
                _exit(1);
            close(pipeFd[0]);
            watchFirstFrame(out, name, region, program, t0);
            _exit(0);
        }
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    close(pipeFd[0]);
    const double t0 = nowMs();
    if (write(pipeFd[1], &t0, sizeof t0) != sizeof t0)
        return 1;
    close(pipeFd[1]);
    execvp(argv[9], argv + 9);
    std::perror("bench_probe: exec");
    return 127;
}

Window waitForWindow(Display* dpy, Window under, const std::string& name, bool byClass,
                     double seconds) {
    const double deadline = nowMs() + seconds * 1000;
    while (nowMs() < deadline) {
        if (const Window w = findWindow(dpy, under, name, byClass))
            return w;
        pause(20);
    }
    std::fprintf(stderr, "bench_probe: no viewable window %s\n", name.c_str());
    std::exit(1);
}

// Waits up to `limitMs` after `t0` for a black screen and prints the
// milliseconds it took (-1 when it did not come); then closes the screen with
// `close` and waits until it is gone. False when it did not come.
bool timeBlackScreen(Display* dpy, double t0, double limitMs, const std::function<void()>& close) {
    double took = -1;
    while (nowMs() < t0 + limitMs) {
        if (screenBlack(dpy)) {
            took = nowMs() - t0;
            break;
        }
        pause(1);
    }
    std::printf("%.1f\n", took);
    std::fflush(stdout);
    pause(300);
    close();
    const double closeBy = nowMs() + 5000;
    while (screenBlack(dpy) && nowMs() < closeBy)
        pause(10);
    return took >= 0;
}

int clickToChange(char** argv) {
    // click NAME BX BY RX RY RW RH COUNT
    Display* dpy = open();
    const Window w = waitForWindow(dpy, DefaultRootWindow(dpy), argv[2], false, 10);
    const int bx = std::atoi(argv[3]), by = std::atoi(argv[4]);
    const Rect region = parseRect(argv + 5);
    const int count = std::atoi(argv[9]);
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), bx, by, &x, &y, &child);
        moveTo(dpy, x, y);
        pause(300);
        const auto r = regionOnScreen(dpy, w, region);
        if (!r)
            return 1;
        const auto before = grab(dpy, *r);
        click(dpy, Button1, true);
        pause(50);
        const double t0 = nowMs();
        click(dpy, Button1, false);
        double took = -1;
        while (nowMs() < t0 + 5000) {
            if (changed(before, grab(dpy, *r)) >= kMinChanged) {
                took = nowMs() - t0;
                break;
            }
            pause(1);
        }
        std::printf("%.1f\n", took);
        std::fflush(stdout);
        // Well apart, so the next click is no double click.
        pause(700);
    }
    return 0;
}

// The icon of class CLASS in the tray panel.
Window trayIcon(Display* dpy, const char* iconClass) {
    const Window panel = waitForWindow(dpy, DefaultRootWindow(dpy), "panel", false, 10);
    return waitForWindow(dpy, panel, iconClass, true, 10);
}

// Moves the pointer to the middle of the window and lets it rest there.
void pointAt(Display* dpy, Window window) {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, window, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), a.width / 2, a.height / 2, &x, &y,
                          &child);
    moveTo(dpy, x, y);
    pause(300);
}

int trayToStandby(char** argv) {
    // tray-standby CLASS COUNT [HOLD_MS]
    Display* dpy = open();
    const Window icon = trayIcon(dpy, argv[2]);
    const int count = std::atoi(argv[3]);
    const int hold = argv[4] ? std::atoi(argv[4]) : 0;
    const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    for (int i = 0; i < count; ++i) {
        pointAt(dpy, icon);
        click(dpy, Button1, true);
        click(dpy, Button1, false);
        pause(80);
        const double t0 = nowMs();
        click(dpy, Button1, true);
        click(dpy, Button1, false);
        // Closed with a key.
        timeBlackScreen(dpy, t0, 10000, [&] {
            pause(hold);
            typeKey(dpy, shift);
        });
        pause(700);
    }
    return 0;
}

int trayMenu(char** argv) {
    // tray-menu CLASS
    Display* dpy = open();
    pointAt(dpy, trayIcon(dpy, argv[2]));
    click(dpy, Button3, true);
    click(dpy, Button3, false);
    pause(1000);
    typeKey(dpy, XKeysymToKeycode(dpy, XK_Escape));
    pause(300);
    return 0;
}

int blackScreen(char** argv) {
    // black-screen EPOCH_MS SECONDS
    Display* dpy = open();
    const double from = std::atof(argv[2]);
    const double deadline = nowMs() + std::atof(argv[3]) * 1000;
    while (nowMs() < deadline) {
        if (screenBlack(dpy)) {
            std::printf("%.1f\n", nowMs(CLOCK_REALTIME) - from);
            return 0;
        }
        pause(1);
    }
    std::printf("timeout\n");
    return 1;
}

int changes(char** argv) {
    // changes NAME RX RY RW RH SECONDS
    Display* dpy = open();
    const Window w = waitForWindow(dpy, DefaultRootWindow(dpy), argv[2], false, 10);
    const Rect region = parseRect(argv + 3);
    const double deadline = nowMs() + std::atof(argv[7]) * 1000;
    const auto r = regionOnScreen(dpy, w, region);
    if (!r)
        return 1;
    auto shown = grab(dpy, *r);
    while (nowMs() < deadline) {
        const double at = nowMs(CLOCK_REALTIME);
        auto now = grab(dpy, *r);
        if (changed(shown, now) >= kMinChanged) {
            std::printf("change_ms=%.3f\n", at);
            shown = std::move(now);
        }
        pause(1);
    }
    return 0;
}

int idleStandby(char** argv) {
    // idle-standby COUNT
    Display* dpy = open();
    const int count = std::atoi(argv[2]);
    const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    for (int i = 0; i < count; ++i) {
        const double t0 = nowMs();
        if (i % 2 == 0) {
            moveTo(dpy, 200 + 100 * i, 700);
        } else {
            typeKey(dpy, shift);
        }
        // A click closes the screen; the next input restarts the count.
        if (!timeBlackScreen(dpy, t0, 600000, [&] {
                click(dpy, Button1, true);
                click(dpy, Button1, false);
            }))
            return 1;
        pause(300);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "first-frame")
        return firstFrame(argc, argv);
    if (mode == "click" && argc == 10)
        return clickToChange(argv);
    if (mode == "tray-standby" && (argc == 4 || argc == 5))
        return trayToStandby(argv);
    if (mode == "tray-menu" && argc == 3)
        return trayMenu(argv);
    if (mode == "idle-standby" && argc == 3)
        return idleStandby(argv);
    if (mode == "changes" && argc == 8)
        return changes(argv);
    if (mode == "black-screen" && argc == 4)
        return blackScreen(argv);
    std::fprintf(stderr, "usage: see the comment at the top of bench_probe.cpp\n");
    return 2;
}
