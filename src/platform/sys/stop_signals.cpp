/*
 * Turns stop signals into a flag that the program polls: the handler stores the signal number and
 * stop_signal_caught translates it.
 */
#include "platform/sys/stop_signals.h"

#include <unistd.h>

#include <csignal>

namespace zibble {

namespace {

volatile std::sig_atomic_t first_signal = 0;

// Only async-signal-safe work here: a note, or _exit.
void on_stop_signal(int sig) {
    if (first_signal != 0) _exit(1);
    first_signal = sig;
}

}  // namespace

void catch_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    // Lets system calls that support it resume after the handler instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

const char* stop_signal_caught() {
    switch (first_signal) {
        case 0:
            return nullptr;
        case SIGINT:
            return "SIGINT";
        // Only two signals are installed, so this is SIGTERM.
        default:
            return "SIGTERM";
    }
}

}  // namespace zibble
