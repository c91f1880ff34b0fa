/*
 * Checks, before Qt starts, that an X display can be opened. A Wayland session with no platform
 * chosen is sent to xcb; a platform not starting with xcb is left to Qt.
 */
#include "platform/display_check.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace vekta {

bool prepareDisplay(std::string& why) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Only when no platform was asked for; an empty WAYLAND_DISPLAY counts as none.
    if (!platform && wayland && *wayland)
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform).rfind("xcb", 0) != 0)
        return true; // another platform plugin was asked for; Qt checks it

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        why = "no X display: DISPLAY is not set";
        return false;
    }
    // A test connection, closed at once.
    Display* connection = XOpenDisplay(display);
    if (!connection) {
        why = std::string("cannot open X display ") + display;
        return false;
    }
    XCloseDisplay(connection);
    return true;
}

} // namespace vekta
