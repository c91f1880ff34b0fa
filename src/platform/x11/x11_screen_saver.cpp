/*
 * Holds the screen saver off through the X screen-saver extension's suspend and through
 * SessionBusSaverHolds, and says once on stderr when nothing holds. The held_ flag pairs inhibit
 * with release, so a repeated call of either does nothing. suspended_ records whether the X
 * suspend was applied, so release lifts only what inhibit set. The callback handed to busHolds_ is
 * told the holding count and reports that nothing holds when it reaches 0 and the X suspend does
 * not count.
 */
#include "platform/x11/x11_screen_saver.h"

#include "platform/x11/x11_display.h"

#include <cstdio>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace vekta {
namespace {

bool hasScreenSaverExtension(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    return display && XScreenSaverQueryExtension(display, &eventBase, &errorBase);
}

} // namespace

X11ScreenSaver::X11ScreenSaver()
    : busHolds_([this](int holding) {
          if (holding == 0 && !suspendHolds_)
              sayNothingHolds();
      }) {}

X11ScreenSaver::~X11ScreenSaver() {
    release();
}

void X11ScreenSaver::inhibit() {
    if (held_)
        return;
    held_ = true;

    if (Display* display = applicationX11Display(); hasScreenSaverExtension(display)) {
        // Suspending stops the idle timer but does not end a saver already
        // showing; the reset does.
        XScreenSaverSuspend(display, True);
        XResetScreenSaver(display);
        XFlush(display);
        suspended_ = true;
        // Under XWayland the suspend is still applied, but it does not count as holding, so the
        // messages below go by this flag.
        suspendHolds_ = !isXWayland(display);
    }
    // When take() fails and no X suspend holds, nothing holds at all. With the X suspend holding,
    // only the missing bus is reported, once per run.
    if (!busHolds_.take()) {
        if (!suspendHolds_) {
            sayNothingHolds();
            return;
        }
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr, "vekta-dezez: no session bus; the screen saver is held off "
                                 "through the X server only\n");
        }
    }
}

void X11ScreenSaver::release() {
    if (!held_)
        return;
    held_ = false;

    if (suspended_) {
        if (Display* display = applicationX11Display()) {
            XScreenSaverSuspend(display, False);
            XFlush(display);
        }
        suspended_ = false;
    }
    busHolds_.giveBack();
}

void X11ScreenSaver::sayNothingHolds() {
    static bool told = false;
    if (!told) {
        told = true;
        std::fprintf(stderr, "vekta-dezez: nothing here holds the screen saver off while the "
                             "standby screen is up\n");
    }
}

} // namespace vekta
