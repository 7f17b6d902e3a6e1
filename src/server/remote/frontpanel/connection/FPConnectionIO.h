// Moving front-panel messages: the header and tail reads with their
// completions, the write loop and its completions, and the events posted to
// the user-interface thread (read 34, write 35) that continue them there.
#pragma once

#include <cstdint>

#include "manager/net/TCPConnections.h"
#include "manager/report/MgErr.h"

class FPConnection;

// The socket calls of front-panel connections, in one table so that a test
// or fuzz target can run them over a stream of its own.
struct FPSocketCalls {
    MgErr (*read)(MagicCookie_t conn, void* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
                  uintptr_t arg, int32_t mode) = NCRead2;
    MgErr (*write)(MagicCookie_t conn, void const* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
                   uintptr_t arg) = NCWrite2;
    MgErr (*close)(MagicCookie_t conn) = NCClose;
    MgErr (*setNoDelay)(MagicCookie_t conn, int32_t get, int32_t* value) = NCSetTCPNoDelay;
};
FPSocketCalls& GetFPSocketCalls();

// Starts reading the next message: 0 when one was read and handled at once
// (the next read is posted), 55 while pending, else the error (the
// connection is being closed). Does nothing (0) unless idle or writing.
MgErr FPReadPendingMsges(FPConnection* conn);
// The end of a read: the state step, the completion procedure, and the
// close of a failed read. Nonzero when reading is to go on.
int32_t FPReadComplete(FPConnection* conn, MgErr err);

// The socket completions of the header read, the tail read and a write.
// A connection that is gone or closing is left alone: 66 in the record.
int32_t FPPReadPendingMsgesCallBackCover(NCEvt* evt, MagicCookie_t socket);
int32_t FPReadMessageTailCallBackCover(NCEvt* evt, MagicCookie_t socket);
int32_t FPWriteCallBackCover(NCEvt* evt, MagicCookie_t socket);

// Writes queued messages while writes complete at once; only on the
// user-interface thread (elsewhere it posts the write).
MgErr FPPWritePendingMsges(FPConnection* conn);
// FPPWritePendingMsges of every open connection with queued messages.
void FPPWriteAllPendingMsges();

// Events for the connection id on the user-interface thread, from any
// thread: read (34), write (35), a close with err, the deletion.
MgErr FPPostMessageToRead(MagicCookie_t id);
MgErr FPPostMessageToWrite(MagicCookie_t id);
MgErr FPPostClose(MagicCookie_t id, MgErr err);
void FPPostDeletion(MagicCookie_t id);
// The posted deletion: deletes the connection of the id, if any.
int32_t FPConnDeleteSelf(intptr_t id, intptr_t, intptr_t, intptr_t);

// Writes refused because they were tried off the user-interface thread;
// stays 0 unless the write path is misused.
int32_t FPOffThreadWrites();
