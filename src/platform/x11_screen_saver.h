#pragma once

#include "platform/screen_saver.h"

#include <memory>
#include <optional>

class QDBusPendingCallWatcher;

namespace vekta {

// Holds the screen saver off in two ways at once: the X screen-saver
// extension's suspend, which belongs to this client and ends with it even
// after a crash, and the desktop's org.freedesktop.ScreenSaver inhibit on the
// session bus, where a service answers. Neither touches the user's own
// saver settings.
class X11ScreenSaver : public ScreenSaver {
public:
    X11ScreenSaver();
    ~X11ScreenSaver() override;

    void inhibit() override;
    void release() override;

private:
    void inhibitOnSessionBus();
    static void uninhibitOnSessionBus(unsigned cookie);

    bool held_ = false;
    bool suspended_ = false;
    std::optional<unsigned> cookie_;
    std::unique_ptr<QDBusPendingCallWatcher> pendingInhibit_;
};

} // namespace vekta
