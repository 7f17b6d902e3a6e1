// The target-to-host packet builder: the common 100-byte header, then one
// row per op-code that writes its parameter words and tail. A row that
// answers non-zero sends nothing (op-code and length 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "server/net/MsgInfo.h"

class RTConnection;
class VirtualInstrument;

// What a row builds from and into.
struct RTBuild {
    RTConnection* conn = nullptr;
    MsgInfo* msg = nullptr;
    UHandle packet = nullptr;
    void* linkObj = nullptr;
    VirtualInstrument* vi = nullptr;
    DSHeader* ds = nullptr;  // the VI's top-level data space
    uint32_t channel = 0;
    int32_t tailSz = 0;

    uint8_t* Header() const { return *packet; }
    uint8_t* Tail() const { return *packet + 100; }
    uintptr_t P(int32_t i) const { return msg->params[i]; }
    void SetH(size_t offset, uint32_t value) const;
    void SetT(size_t offset, uint32_t value) const;
    // Header and a cleared tail of size bytes: tailSz is set.
    MgErr AllocTail(int32_t size);
};

using RTRowBuilder = MgErr (*)(RTBuild& b);

// The text areas of a MsgInfo's parameters: a 256-byte text from word
// first (the second 256 bytes later), and the words after two such texts.
inline constexpr size_t kMsgInfoTextSize = 256;
unsigned char* MsgInfoText(MsgInfo* msg, int32_t first, int32_t which);
uintptr_t* MsgInfoWordsAfterTexts(MsgInfo* msg, int32_t first);

// The row of the op-code; null for one that is not sent.
RTRowBuilder FindRowBuilder(uint32_t opCode);

// The parameter word that holds a pointer the message owns, for the
// op-code; -1 for none.
int32_t OwnedPointerParam(uint32_t opCode);

// Builds msg into the connection's outgoing buffer (RTConnection::BuildPacket).
MgErr RTBuildPacket(RTConnection* conn, MsgInfo* msg, unsigned char** packet, uint32_t* length);
