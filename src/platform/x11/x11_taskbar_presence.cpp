/*
 * Adds the skip-taskbar and skip-pager atoms to a window's _NET_WM_STATE property, keeps the atoms
 * already there, and writes the merged list back in one replace. Without an X display it does
 * nothing.
 */
#include "platform/x11/x11_taskbar_presence.h"

#include "platform/x11/x11_display.h"

#include <QWidget>

#include <algorithm>
#include <vector>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vekta {

void X11TaskbarPresence::keepOff(QWidget& window) {
    Display* display = applicationX11Display();
    if (!display)
        return;
    const Window id = Window(window.winId());
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    std::vector<Atom> atoms;
    // Whatever states are set already stay.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Reads at most 64 32-bit items. A property of another type or format counts as empty and is
    // then overwritten.
    if (XGetWindowProperty(display, id, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (type == XA_ATOM && format == 32) {
            const auto* existing = reinterpret_cast<const Atom*>(data);
            atoms.assign(existing, existing + count);
        }
        XFree(data);
    }
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const Atom atom = XInternAtom(display, name, False);
        // Adding only the missing atoms keeps a second call from writing duplicates.
        if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    }
    XChangeProperty(display, id, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
    XFlush(display);
}

} // namespace vekta
