#pragma once

// What the Wayland input tools of the tests share: commands come on stdin,
// one a line; each is sent to the compositor and confirmed by a round trip,
// then noted in a log the test script waits on: "ready" once the tool's
// device is there, "done LINE" after each command.

#include <functional>
#include <string>

struct wl_display;

// Confirms the device the tool has just asked for, then runs the commands
// until stdin ends. SEND sends one command and returns false when LINE is
// no command; blank lines are passed over. TOOL names the tool in messages.
// Returns the exit status: 0, or 1 when the log cannot be written or the
// compositor went away.
int runWaylandCommands(wl_display* display, const char* tool, const char* logPath,
                       const std::function<bool(const std::string& line)>& send);
