#include "platform/dbus/bus_answer_check.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vekta {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Values in bus addresses escape every byte but a few with %XX.
std::optional<std::string> unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        if (i + 2 >= value.size())
            return std::nullopt;
        const int high = hexDigit(value[i + 1]), low = hexDigit(value[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Closes the socket however the check leaves.
struct Socket {
    int fd;
    ~Socket() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::optional<BusSocket> busSocketOf(std::string_view address) {
    const std::string_view first = address.substr(0, address.find(';'));
    const std::size_t colon = first.find(':');
    if (colon == std::string_view::npos || first.substr(0, colon) != "unix")
        return std::nullopt;
    std::string_view rest = first.substr(colon + 1);
    while (!rest.empty()) {
        const std::string_view pair = rest.substr(0, rest.find(','));
        rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = pair.substr(0, equals);
        const auto value = unescape(pair.substr(equals + 1));
        if (!value)
            return std::nullopt;
        if (key == "path" && !value->empty())
            return BusSocket{*value, false};
        if (key == "abstract" && !value->empty())
            return BusSocket{*value, true};
        if (key == "runtime" && *value == "yes") {
            const char* runtime = std::getenv("XDG_RUNTIME_DIR");
            if (!runtime || !*runtime)
                return std::nullopt;
            return BusSocket{std::string(runtime) + "/bus", false};
        }
    }
    return std::nullopt;
}

BusAnswer checkBusAnswers(std::string_view address, std::chrono::milliseconds deadline) {
    const auto where = busSocketOf(address);
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    // The abstract namespace starts with a zero byte; the name is not
    // terminated there.
    const std::size_t offset = where && where->abstract ? 1 : 0;
    if (!where || where->name.size() + offset >= sizeof(name.sun_path))
        return BusAnswer::NotChecked;
    std::memcpy(name.sun_path + offset, where->name.data(), where->name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               where->name.size() + (offset ? 0 : 1));

    Socket socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0)
        return BusAnswer::NotChecked;
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&name), length) != 0)
        // A full queue of connections not yet taken up: a daemon that does
        // not take them up.
        return errno == EAGAIN ? BusAnswer::Silent : BusAnswer::Unreachable;

    // The handshake's first words: a zero byte, then the request to be
    // known by the user the socket already tells the daemon.
    char hexUid[32] = {};
    const std::string uid = std::to_string(::getuid());
    for (std::size_t i = 0; i < uid.size(); ++i)
        std::snprintf(hexUid + 2 * i, 3, "%02x", static_cast<unsigned char>(uid[i]));
    const std::string hello = std::string(1, '\0') + "AUTH EXTERNAL " + hexUid + "\r\n";
    if (::send(socket.fd, hello.data(), hello.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(hello.size()))
        return BusAnswer::Unreachable;

    pollfd wait{socket.fd, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&wait, 1, static_cast<int>(deadline.count()));
    while (ready < 0 && errno == EINTR);
    // Any answer, even a refusal or the daemon closing the connection,
    // shows a daemon that works.
    return ready > 0 ? BusAnswer::Answers : BusAnswer::Silent;
}

void keepSessionBusFromWaiting(std::chrono::milliseconds deadline) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address || checkBusAnswers(address, deadline) != BusAnswer::Silent)
        return;
    std::fprintf(stderr, "vekta-dezez: the session bus does not answer; going on without it\n");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kClosedBusAddress, 1);
}

} // namespace vekta
