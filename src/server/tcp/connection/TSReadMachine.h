// The read machine of VI-server connections: a 16-byte header, checked,
// then the body into a new handle (or skipped in pieces when it cannot be
// stored), then the connection's handling of the whole message, then the
// next header. A read that completes at once is handled by the loop that
// runs the steps, not by a nested call, so that a stream of buffered
// messages does not deepen the stack.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class ConnInfo;

// The bytes of the shared buffer that skipped bodies are read into, and of
// one read into it.
inline constexpr int32_t kTSDrainBufferSize = 2048;
inline constexpr int32_t kTSDrainChunk = 512;
// The default of "server.tcp.maxBodyBytes".
inline constexpr uint32_t kTSDefaultMaxBody = 64u << 20;

void TSStartHeaderRead(ConnInfo* conn);
void TSHandleHeaderRead(ConnInfo* conn, MgErr err);
// 0, 1 (bad state) or 2 (the body cannot be stored: it is being skipped).
int32_t TSStartDataRead(ConnInfo* conn);
void TSHandleCompletedMessage(ConnInfo* conn, MgErr err);
void TSHandleDataDrain(ConnInfo* conn, MgErr err);
void TSReadDone(ConnInfo* conn, MgErr err);
// A read of the connection finished with err, count bytes delivered.
void TSReadDelivered(ConnInfo* conn, MgErr err, int32_t count);
