// What the readers of request bodies share: a word that must be there, the
// bytes left, and the value buffers laid out by a type a peer names, whose
// room is checked against the body before anything is allocated.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "server/tcp/message/TCPPacketInflateHelper.h"
#include "typedesc/core/descriptor/TDHandles.h"

// Peers of version 6 or less send and take descriptors in the old form.
inline int32_t TSPeerOldForm(int32_t peerVersion) {
    return peerVersion <= 6;
}

inline int32_t TSRemaining(TCPPacketInflateHelper const& r) {
    return r.Size() - r.Offset();
}

// The int32 at the reader, moved past; false (nothing read) when it is not
// all there.
bool TSReadInt(TCPPacketInflateHelper& r, int32_t* out);

// A zero-filled buffer of the type's data size: 1 when the type's data
// would take out of proportion to a body of bodySize bytes, 2 when memory
// is short.
MgErr TSNewValueBuffer(TDR const& type, int32_t bodySize, void** out);
// Frees the buffer's contents by its type, then the buffer; null is none.
void TSDisposeValueBuffer(TDR const& type, void* data);
