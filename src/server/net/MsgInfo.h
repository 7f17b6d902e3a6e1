// The description of one host-target message to send, as the write queue
// keeps it until the packet is built. Parameter words hold pointers for
// some op-codes, so each is pointer-sized here.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"

class ZBContext;

// The words of the parameter area (P0 first).
inline constexpr int32_t kMsgInfoParamWords = 133;

struct MsgInfo {
    ZBContext* context;
    int32_t marker;
    uint32_t seqNo;
    uint32_t opCode;
    void* linkObj;
    uint32_t channelID;
    uint32_t hostChannelID;
    uint32_t reserved[2];
    uint32_t ansSeqNo;
    int32_t error;
    uint32_t timeStamp;
    uint32_t result;
    DSHandle tailData;
    uint32_t tailFlags;
    uintptr_t params[kMsgInfoParamWords];
};
