// Input for KWin through its fake input protocol (org_kde_kwin_fake_input),
// for the KWin session test. KWin offers the protocol only to programs it
// trusts, or to all when it runs with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1.
// One fake device for the whole run; commands come on stdin, one a line,
// and after each KWin has handled it (a round trip) "done LINE" is appended
// to LOG ("ready" once the device is there):
//
//   kwin-input LOG
//
//   key CODE       press and release the key with Linux input code CODE
//                  (42 is the left Shift, 30 is A)
//   move DX DY     move the pointer by DX, DY pixels
//
// Exit status 1 when KWin or its fake input is missing or the connection
// breaks, 2 on a usage error.

#include <wayland-client.h>

#include "fake-input-client-protocol.h"
#include "wayland_command_loop.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace {

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    auto** fake = static_cast<org_kde_kwin_fake_input**>(data);
    // Keys came with version 4.
    if (!*fake && std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
        version >= 4)
        *fake = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{global, globalRemove};

// Sends one command; false when the line is no command.
bool send(org_kde_kwin_fake_input* fake, const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "key") {
        std::uint32_t code = 0;
        if (!(words >> code))
            return false;
        org_kde_kwin_fake_input_keyboard_key(fake, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        org_kde_kwin_fake_input_keyboard_key(fake, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        return true;
    }
    if (verb == "move") {
        double dx = 0;
        double dy = 0;
        if (!(words >> dx >> dy))
            return false;
        org_kde_kwin_fake_input_pointer_motion(fake, wl_fixed_from_double(dx),
                                               wl_fixed_from_double(dy));
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kwin-input LOG  (commands on stdin)\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "kwin-input: no Wayland compositor\n");
        return 1;
    }
    org_kde_kwin_fake_input* fake = nullptr;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &fake);
    if (wl_display_roundtrip(display) < 0 || !fake) {
        std::fprintf(stderr, "kwin-input: the compositor offers no fake input (version 4)\n");
        wl_display_disconnect(display);
        return 1;
    }
    // KWin takes input from a device only once it has asked.
    org_kde_kwin_fake_input_authenticate(fake, "kwin-input", "desktop test");
    const int status =
        runWaylandCommands(display, "kwin-input", argv[1],
                           [fake](const std::string& line) { return send(fake, line); });
    org_kde_kwin_fake_input_destroy(fake);
    wl_registry_destroy(registry);
    wl_display_flush(display);
    wl_display_disconnect(display);
    return status;
}
