// Under qemu-ppc only: the C library's sin, cos, tan, atan and atan2 save the
// rounding mode with an instruction of the mffs family (mffscrni) that older
// processors execute as a plain mffs, and then set the mode the old way when
// the processor lacks the newer one. The emulator rejects that encoding as
// illegal, so the tests would die in those functions. This handler performs
// the plain mffs and goes on; any other illegal instruction still ends the
// process.
#include "support/EmulatorFpscrReads.h"

#if defined(__powerpc__) && !defined(__powerpc64__)

#include <signal.h>
#include <ucontext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void OnIllegalInstruction(int, siginfo_t*, void* context) {
    mcontext_t* const mc = static_cast<ucontext_t*>(context)->uc_mcontext.uc_regs;
    unsigned long const nip = mc->gregs[PT_NIP];
    uint32_t insn;
    std::memcpy(&insn, reinterpret_cast<void const*>(nip), sizeof insn);
    if ((insn & 0xFC0007FE) == 0xFC00048E) {  // primary 63, extended 583: mffs
        mc->fpregs.fpregs[(insn >> 21) & 31] = mc->fpregs.fpscr;
        mc->gregs[PT_NIP] = nip + 4;
        return;
    }
    signal(SIGILL, SIG_DFL);
}

}  // namespace

void InstallEmulatorFpscrReads() {
    if (std::getenv("ZB_EMULATED") == nullptr) {
        return;
    }
    struct sigaction action {};
    action.sa_sigaction = OnIllegalInstruction;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGILL, &action, nullptr);
}

#else

void InstallEmulatorFpscrReads() {}

#endif
