/*
 * Carries end signals from the handler to the event loop through a socket pair, held in file-wide
 * variables because a handler is given no object.
 */
#include "platform/end_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace zarvik::platform {

namespace {

// [0] is written by the handler, [1] read by the event loop.
int g_endSignalPair[2] = {-1, -1};

extern "C" void OnEndSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_endSignalPair[0], &byte, 1);
}

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

EndSignals::EndSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_endSignalPair) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    // System calls that a signal interrupts are restarted where the system allows it.
    sa.sa_flags = SA_RESTART;
    for (const int sig : kEndSignals) sigaction(sig, &sa, nullptr);
}

EndSignals::~EndSignals() {
    // The handlers go before the descriptors, or a late signal could write to a number already
    // closed.
    for (const int sig : kEndSignals) std::signal(sig, SIG_DFL);
    for (int& fd : g_endSignalPair) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

int EndSignals::Descriptor() const { return g_endSignalPair[1]; }

void EndSignals::Take() const {
    char byte = 0;
    [[maybe_unused]] ssize_t n = ::read(g_endSignalPair[1], &byte, 1);
}

}  // namespace zarvik::platform
