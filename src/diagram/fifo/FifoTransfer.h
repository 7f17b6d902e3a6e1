// The frame every transfer shares: a use of the refnum for the call, the
// remaining count and the timed-out flag stored on every path.
#pragma once

#include <cstdint>

#include "diagram/fifo/FifoRecords.h"
#include "diagram/fifo/RTFifo.h"

// call(info, &flag, &remaining) runs with the refnum's use held.
template <class Call>
MgErr FifoTransfer(MagicCookie_t* refnum, uint32_t flag, uint8_t* timedOut, uint32_t* remaining, Call&& call) {
    MgErr err = kFifoBadRefnum;
    {
        FifoRefUse const use(refnum ? *refnum : 0);
        if (FIFORefInfo* info = use.Info()) {
            uint32_t left = 0;
            err = call(info, &flag, &left);
            if (remaining)
                *remaining = left;
        }
    }
    if (timedOut)
        *timedOut = flag != 0;
    return err;
}

// The caller's flag, 1 without one: where a write's flag starts.
inline uint32_t FifoWriteFlag(uint8_t const* timedOut) { return timedOut ? *timedOut : 1; }
