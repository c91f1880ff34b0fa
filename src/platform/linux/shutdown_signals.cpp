/*
 * Routes SIGTERM, SIGHUP and SIGINT through a non-blocking pipe: the handler writes the signal
 * number as one byte, a socket notifier wakes the event loop, and readPipe emits shutdownRequested
 * once per byte.
 */
#include "platform/linux/shutdown_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vekta {
namespace {

// At file scope, since the handler gets no object.
int pipeFds[2] = {-1, -1};

extern "C" void onSignal(int signalNumber) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Nothing can be done about a full pipe here; one byte is enough.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ShutdownSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(s, &action, nullptr);
}

ShutdownSignals::~ShutdownSignals() {
    // Default handling comes back, so a later signal ends the process directly.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int s : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(s, &action, nullptr);
}

bool ShutdownSignals::signalWaiting() const {
    if (!notifier_)
        return false;
    pollfd fd{pipeFds[0], POLLIN, 0};
    // Polls without waiting; the byte stays in the pipe for readPipe.
    return ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN) != 0;
}

void ShutdownSignals::readPipe() {
    unsigned char byte = 0;
    while (::read(pipeFds[0], &byte, 1) == 1)
        emit shutdownRequested(byte);
}

} // namespace vekta
