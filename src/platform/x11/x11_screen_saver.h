#pragma once

#include "platform/dbus/session_bus_saver_holds.h"
#include "standby/screen_saver.h"

namespace vekta {

// Holds the screen saver off in every way this desktop answers: the X
// screen-saver extension's suspend, which belongs to this client and ends
// with it even after a crash, and the desktop services on the session bus
// (SessionBusSaverHolds). None touches the user's own saver settings. Under
// XWayland the X suspend does not reach the compositor and does not count;
// when nothing holds, that is said once on stderr.
class X11ScreenSaver : public ScreenSaver {
  public:
    X11ScreenSaver();
    ~X11ScreenSaver() override;

    void inhibit() override;
    void release() override;

  private:
    void sayNothingHolds();

    bool held_ = false;
    bool suspended_ = false;
    // The X suspend holds the saver: an X server of its own, not XWayland.
    bool suspendHolds_ = false;
    SessionBusSaverHolds busHolds_;
};

} // namespace vekta
