// zbrt: the launcher of the Zembrol real-time engine.

#include "platform/PlatformSignals.h"

#include <cstdio>
#include <cstring>

namespace {

// Goes to standard output for --help, but to standard error after an unknown option.
const char kUsage[] =
    "Usage: zbrt [options]\n"
    "Runs the Zembrol real-time engine until SIGINT or SIGTERM.\n"
    "\n"
    "Options:\n"
    "  --help       show this text and exit\n"
    "  --version    show the engine version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    // Each path through the body returns, so the first argument alone decides: "--version --help"
    // prints the version. The code after the loop is reached only without arguments.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("zbrt %s\n", ZB_VERSION_TEXT);
            return 0;
        }
        std::fprintf(stderr, "zbrt: unknown option '%s'\n%s", argv[i], kUsage);
        return 2;
    }

    // Blocked before the message invites a signal, so that one sent early is left for the wait.
    PlatformBlockTerminationSignals();
    std::fprintf(stderr, "zbrt: running; send SIGINT or SIGTERM to stop\n");
    int sig = PlatformWaitForTerminationSignal();
    std::fprintf(stderr, "zbrt: signal %d, shutting down\n", sig);
    return 0;
}
