// Reads and writes of message-based sessions. The caller's state block
// carries the VISA status out; the result is the engine's own error.
// Transfers run synchronously; a start without the library's asynchronous
// functions runs synchronously too.
#pragma once

#include <cstdint>

#include "IO/instruments/VisaTypes.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DSTM;

struct VisaIOState {
    ViStatus status;
    int32_t mode;  // 0 synchronous, 1 start, 2 poll, 3 abort
    int32_t pending;
    uint32_t deadline;
};

extern "C" {

// Up to count bytes into *data; no bytes: a null handle.
MgErr VisaRead(uint32_t refnum, LStrHandle* data, uint32_t count, uint32_t* returned, VisaIOState* state,
               DSTM const* map, int32_t entry);
// The whole string.
MgErr VisaWrite(uint32_t refnum, LStrHandle data, uint32_t* returned, VisaIOState* state, DSTM const* map,
                int32_t entry);

}  // extern "C"
