/*
 * Blocks and waits for the same set of SIGINT and SIGTERM. Blocking must come first, or their
 * default action ends the process before sigwait can collect them.
 */
#include "platform/PlatformSignals.h"

#include <csignal>
#include <pthread.h>

namespace {
sigset_t TerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}
}  // namespace

void PlatformBlockTerminationSignals() {
    sigset_t set = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int PlatformWaitForTerminationSignal() {
    sigset_t set = TerminationSignals();
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    return sig;
}
