// Prints what the desktop session's idle time over the session bus tells
// the clock, for the mutter session test: "answers" once ("none" and exit
// status 1 when no service answers), then "input" for each input reported.

#include "platform/dbus/bus_idle_time_activity.h"
#include "platform/linux/system_local_clock.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const vekta::SystemLocalClock clock;
    vekta::BusIdleTimeActivity source(clock);
    source.onAnswer([](bool answers) {
        std::printf(answers ? "answers\n" : "none\n");
        std::fflush(stdout);
        if (!answers)
            QCoreApplication::exit(1);
    });
    if (!source.watch([](std::int64_t) {
            std::printf("input\n");
            std::fflush(stdout);
        })) {
        std::printf("none\n");
        return 1;
    }
    return app.exec();
}
