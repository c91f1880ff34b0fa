// Pointer input for a wlroots compositor (sway), through one virtual pointer
// that lives as long as this program: a device made and dropped per move
// would switch the seat's pointer on and off each time. Commands come on
// stdin, one a line; after each the compositor has handled it (a round
// trip), and "done LINE" is appended to LOG ("ready" once the device is
// there):
//
//   wayland-pointer LOG
//
//   move DX DY              move the pointer by DX, DY pixels
//   button N press|release  press or release button N (272 is the left one)
//
// Exit status 1 when the compositor or its virtual pointers are missing or
// the connection breaks, 2 on a usage error.

#include <wayland-client.h>

#include "wayland_command_loop.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (!globals->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!globals->manager &&
             std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{global, globalRemove};

std::uint32_t nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint32_t(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Sends one command followed by a frame; false when the line is no command.
bool send(zwlr_virtual_pointer_v1* pointer, const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "move") {
        double dx = 0;
        double dy = 0;
        if (!(words >> dx >> dy))
            return false;
        zwlr_virtual_pointer_v1_motion(pointer, nowMs(), wl_fixed_from_double(dx),
                                       wl_fixed_from_double(dy));
    } else if (verb == "button") {
        std::uint32_t code = 0;
        std::string state;
        if (!(words >> code >> state) || (state != "press" && state != "release"))
            return false;
        zwlr_virtual_pointer_v1_button(pointer, nowMs(), code,
                                       state == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                        : WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
        return false;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wayland-pointer LOG  (commands on stdin)\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland-pointer: no Wayland compositor\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    if (wl_display_roundtrip(display) < 0 || !globals.seat || !globals.manager) {
        std::fprintf(stderr, "wayland-pointer: the compositor offers no virtual pointers\n");
        wl_display_disconnect(display);
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
    const int status =
        runWaylandCommands(display, "wayland-pointer", argv[1],
                           [pointer](const std::string& line) { return send(pointer, line); });
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
    wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_flush(display);
    wl_display_disconnect(display);
    return status;
}
