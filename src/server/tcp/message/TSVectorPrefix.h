// The fields of property and method messages around their parameter
// vectors: the reference, the object class and the method's selector and
// extra before it, and the options word after a property vector.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "server/tcp/message/TCPPacketInflateHelper.h"

inline constexpr MgErr kTSBadMethodErr = 1036;

struct TSVectorPrefix {
    uint32_t ref = 0;        // 0: the connection's application
    int32_t classId = 0;
    int32_t selector = 0;    // methods
    int32_t methodExtra = 0; // 38 and 58
};

// Whether msgId is a property or a method request with a vector.
bool TSIsPropertyVectorMessage(uint32_t msgId);
bool TSIsMethodVectorMessage(uint32_t msgId);

// The prefix of the request msgId: 1 when a field is not there or the
// message has no vector, 1036 for a negative selector of 24, 42 and 49,
// which has no descriptor and whose vector is not read.
MgErr TSReadVectorPrefix(TCPPacketInflateHelper& r, uint32_t msgId, int32_t peerVersion, TSVectorPrefix* out);
// The options after a property vector: 0 for peers below 6; bit 0x200
// cleared. 1 when the word is missing.
MgErr TSReadPropertyOptions(TCPPacketInflateHelper& r, int32_t peerVersion, uint32_t* options);
