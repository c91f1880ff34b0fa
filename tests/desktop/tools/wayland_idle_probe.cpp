// Prints what the Wayland compositor's idle notices tell the clock, for the
// Wayland session test: "protocol NAME" once ("none" and exit status 1 when
// there are none), then "input" for each input reported.

#include "platform/linux/system_local_clock.h"
#include "platform/wayland/wayland_idle_activity.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const vekta::SystemLocalClock clock;
    vekta::WaylandIdleActivity source(clock);
    const bool answers = source.watch([](std::int64_t) {
        std::printf("input\n");
        std::fflush(stdout);
    });
    if (!answers) {
        std::printf("none\n");
        return 1;
    }
    std::printf("protocol %s\n", source.protocol());
    std::fflush(stdout);
    return app.exec();
}
