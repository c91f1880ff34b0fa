#include "platform/x11_motion_watch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace vekta {
namespace {

// Marks motion for every mouse event that reaches one of the program's windows.
class MouseEventFilter : public QObject {
public:
    explicit MouseEventFilter(X11MotionWatch& watch) : watch_(watch) {}
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Enter:
        case QEvent::Leave:
            watch_.markMoved();
            break;
        default:
            break;
        }
        return false;
    }

private:
    X11MotionWatch& watch_;
};

} // namespace

X11MotionWatch::X11MotionWatch() {
    if (qGuiApp) {
        mouseEvents_ = std::make_unique<MouseEventFilter>(*this);
        qGuiApp->installEventFilter(mouseEvents_.get());
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode_, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
    display_ = display;
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
}

X11MotionWatch::~X11MotionWatch() {
    notifier_.reset();
    if (display_)
        XCloseDisplay(display_);
}

void X11MotionWatch::drain() {
    while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.xcookie.type == GenericEvent && e.xcookie.extension == opcode_)
            moved_ = true;
    }
}

bool X11MotionWatch::takeMoved() {
    // Motion that arrived after the event loop last looked is seen at the
    // next reading, one tick later at most.
    const bool moved = moved_;
    moved_ = false;
    return moved;
}

} // namespace vekta
