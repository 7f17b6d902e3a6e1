// The description of one outgoing front-panel message, as the write queue
// keeps it until the packet is built. Parameter words hold pointers and
// handles for some op-codes, so each is pointer-sized here.
#pragma once

#include <cstdint>

// The words of the parameter area (P0 first, the word of header offset 20).
inline constexpr int32_t kFPMsgInfoParamWords = 133;
// The words of a property or method call (kFPServerDDOPropOrMethCall) that
// carry the object's local reference and the call's pending reference.
inline constexpr int32_t kFPCallLocalRefWord = 10;
inline constexpr int32_t kFPCallAsyncRefWord = 11;

struct FPMsgInfo {
    uint32_t serial;
    uint32_t opCode;
    uint32_t refSeqNo;
    uint32_t viRefC;
    uint32_t viRefS;
    int32_t error;
    uint32_t timeMs;
    uintptr_t params[kFPMsgInfoParamWords];
};
