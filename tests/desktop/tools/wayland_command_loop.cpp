/*
 * Runs the stdin command loop the Wayland input tools share: one round trip confirms the caller's
 * device before "ready" is logged, then each non-blank line goes to the caller's send function and
 * waits for its own round trip before it is logged. The log is opened for appending, so earlier
 * runs' lines stay.
 */
#include "wayland_command_loop.h"

#include <wayland-client.h>

#include <cstdio>
#include <fstream>
#include <iostream>

int runWaylandCommands(wl_display* display, const char* tool, const char* logPath,
                       const std::function<bool(const std::string& line)>& send) {
    if (wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "%s: the compositor went away\n", tool);
        return 1;
    }
    std::ofstream log(logPath, std::ios::app);
    if (!log) {
        std::fprintf(stderr, "%s: cannot write to %s\n", tool, logPath);
        return 1;
    }
    // std::endl flushes, so a script watching the log sees each line as soon as it is written.
    log << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        // An empty line, or one of only spaces and tabs, finds no other character and is skipped
        // without a log line.
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        if (!send(line)) {
            std::fprintf(stderr, "%s: not a command: %s\n", tool, line.c_str());
            // A line that is no command is reported but never logged, so no "done" line ever
            // appears for it.
            continue;
        }
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "%s: the compositor went away\n", tool);
            return 1;
        }
        log << "done " << line << std::endl;
    }
    return 0;
}
