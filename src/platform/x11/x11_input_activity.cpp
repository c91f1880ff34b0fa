#include "platform/x11/x11_input_activity.h"

#include <QSocketNotifier>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace vekta {

X11InputActivity::X11InputActivity(const SteadyClock& clock) : clock_(clock) {}

X11InputActivity::~X11InputActivity() {
    notifier_.reset();
    if (display_)
        XCloseDisplay(display_);
}

bool X11InputActivity::watch(Listener listener) {
    listener_ = std::move(listener);
    if (display_)
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode_, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
    display_ = display;
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
    return true;
}

// Reads every event that has arrived and reports each kind once: a mouse
// sends a hundred or more motion events a second, and the listener needs to
// know only that there was motion.
void X11InputActivity::drain() {
    bool motion = false;
    bool key = false;
    while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.xcookie.type != GenericEvent || e.xcookie.extension != opcode_)
            continue;
        motion = motion || e.xcookie.evtype == XI_RawMotion;
        key = key || e.xcookie.evtype == XI_RawKeyPress;
    }
    if (!listener_)
        return;
    const std::int64_t now = clock_.steadyMs();
    if (key)
        listener_({Activity::Kind::Input, now});
    if (motion)
        listener_({Activity::Kind::PointerMotion, now});
}

} // namespace vekta
