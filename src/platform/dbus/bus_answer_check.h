#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vekta {

// The local socket a client reaches a D-Bus bus through, from the bus's
// address ("unix:path=/run/user/1000/bus", "unix:abstract=/tmp/dbus-x,guid=..",
// several separated by ';', the first usable one taken as libdbus does).
// None for addresses of other transports (tcp, autolaunch) and for a
// listening-only address (unix:dir, unix:tmpdir).
struct BusSocket {
    std::string name;
    bool abstract = false; // in the abstract namespace, not the file system

    bool operator==(const BusSocket&) const = default;
};
std::optional<BusSocket> busSocketOf(std::string_view address);

enum class BusAnswer {
    Answers,     // the bus daemon took up the connection in time
    Silent,      // it accepted the connection and said nothing within the deadline
    Unreachable, // nothing listens there: every client fails at once anyway
    NotChecked,  // an address this cannot check
};

// Opens a connection to the bus at `address` and starts the handshake that
// every client starts with, waiting no longer than `deadline` for the
// daemon's first answer. A daemon that has hung or been stopped accepts the
// connection and never answers; every D-Bus call of Qt's would then wait up
// to 25 s for it, with the program's thread.
BusAnswer checkBusAnswers(std::string_view address, std::chrono::milliseconds deadline);

// An address where nothing listens: a client given it fails at once.
inline constexpr const char* kClosedBusAddress = "unix:path=/dev/null";

// Checks the session bus (DBUS_SESSION_BUS_ADDRESS) before anything in the
// program asks it. When it is silent, the program goes on without it: the
// variable is pointed at kClosedBusAddress, so every later call fails at
// once instead of waiting, and a line on stderr says why the bus's services
// (a StatusNotifierItem panel, the idle monitor) are missing. Call before
// the QApplication is made.
void keepSessionBusFromWaiting(std::chrono::milliseconds deadline);

} // namespace vekta
