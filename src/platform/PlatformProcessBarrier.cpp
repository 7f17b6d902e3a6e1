/*
 * Registers the process for private expedited membarrier once, through a static local, and then
 * issues that command on request; a failed registration is remembered, so later calls report false
 * without another system call.
 */
#include "platform/PlatformProcessBarrier.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

long Membarrier(int command) {
    return syscall(__NR_membarrier, command, 0, 0);
}

bool Register() {
    long const supported = Membarrier(MEMBARRIER_CMD_QUERY);
    // A negative query means the call itself failed; otherwise the result is a bit mask of
    // commands.
    if (supported < 0 || !(supported & MEMBARRIER_CMD_PRIVATE_EXPEDITED))
        return false;
    return Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}

}  // namespace

bool ProcessBarrierAvailable() {
    static bool const available = Register();
    return available;
}

bool ProcessBarrier() {
    return ProcessBarrierAvailable() && Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0;
}
