// Reads and writes of message-based sessions, synchronous or as an
// asynchronous job that is started, polled and aborted by later calls. The
// caller's state block carries the VISA status out; the result is the
// engine's own error. An asynchronous transfer runs on an engine-owned
// buffer: a read's bytes are copied into the VI's string when the job
// completes.
#pragma once

#include <cstdint>

#include "IO/instruments/VisaTypes.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DSTM;

enum VisaIOMode : int32_t { kVisaIOSync = 0, kVisaIOStart = 1, kVisaIOPoll = 2, kVisaIOAbort = 3 };

struct VisaIOState {
    ViStatus status;
    int32_t mode;  // a VisaIOMode
    int32_t pending;
    uint32_t deadline;  // MilliSecs; 0xFFFFFFFF none
};

inline constexpr uint32_t kVisaNoDeadline = 0xFFFFFFFFu;
// The longest a poll, a forced time-out or an abort waits.
inline constexpr uint32_t kVisaIOLastWaitMs = 250;

extern "C" {

// Up to count bytes into *data; no bytes: a null handle.
MgErr VisaRead(uint32_t refnum, LStrHandle* data, uint32_t count, uint32_t* returned, VisaIOState* state,
               DSTM const* map, int32_t entry);
// The whole string.
MgErr VisaWrite(uint32_t refnum, LStrHandle data, uint32_t* returned, VisaIOState* state, DSTM const* map,
                int32_t entry);

}  // extern "C"
