// Attach, run and close: the host binds a VI or library in memory to one of
// its channels, runs VIs once or continuously, and closes them again. The
// header is the connection's received one; the handlers answer 1 (go on
// reading), 0 when the protocol object or context is gone. User-interface
// thread.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class RTEmbConnection;
class VirtualInstrument;

// The answers beside 0.
inline constexpr MgErr kAttachNotInMemoryErr = 1004;
inline constexpr MgErr kAttachChannelErr = 1011;
inline constexpr MgErr kRunBadLengthErr = 74;

// kOpAttach (3): a word, then the VI's name; answers kOpAttachAck, without
// the VI (header only) when there is none.
int32_t FinishAttach(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz);
// kOpAttachZBLib (25): the library's flattened identity; kOpAttachZBLibAck.
int32_t FinishAttachZBLib(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz);
// kOpDoRunCommand (4) and kOpDoFreeRun (21): the tail is exactly the top
// VI's name; kOpDoRunCommandAck or kOpDoFreeRunAck, then the VI's state.
int32_t FinishDoRunCommand(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz);
int32_t FinishDoFreeRun(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz);
// kOpCloseInstrument (13) and kOpCloseZBLib (19) of the header's channel:
// the host learns of the close through kOpInstrumentClosed and
// kOpZBLibClosed, which carry the channel.
int32_t DoCloseInstrument(RTEmbConnection* conn);
int32_t DoCloseZBLib(RTEmbConnection* conn);

// Releases the VI's references and takes back the purge protections the
// release added.
void RTReleaseVIReferences(VirtualInstrument* vi);
