// The least command action of the host-target fuzz targets: every message is
// acknowledged with the op-code its first parameter word names (kept within
// the target's range); when the second word is odd through a posted
// acknowledgement with the third word's error, else at once, its result the
// fourth word and its body the message's tail, as the target's messages of
// that op-code carry one (texts, a block, a list, a path). The message
// builders' hooks hand out the same kind of bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTSyncCalls.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/messages/RTMessageBuild.h"
#include "server/remote/packets/HTPPacket.h"

namespace rtfuzz {

// The path a download request names.
inline Path_t** AckPath() {
    static Path_t** const path = [] {
        static constexpr char kText[] = "/c/fuzz/host.vi";
        Path_t** p = nullptr;
        return FTextToPath(kText, sizeof kText - 1, &p) == mgNoErr ? p : nullptr;
    }();
    return path;
}

inline UHandle HandleOf(uint8_t const* bytes, int32_t n) {
    UHandle h = nullptr;
    return DSNewHandleFromPtr(bytes, &h, static_cast<uint32_t>(n)) == mgNoErr ? h : nullptr;
}

// The op-code's body from the tail: the pointer a block goes in and the word
// its size goes in, the texts, the list or the path; the block made, which
// the message owns once it is queued.
inline UPtr FillFromTail(MsgInfo* msg, uint8_t const* tail, int32_t n) {
    struct Block {
        uint32_t op;
        int32_t pointer, size;
    };
    static constexpr Block kBlocks[] = {{kOpDoDDOAttrCall, 2, 1}, {kOpFPDSStatusUpdate, 4, 5}, {kOpQUILLETStatusUpdate, 3, 4}};
    UPtr block = nullptr;
    for (Block const& b : kBlocks) {
        if (msg->opCode != b.op || n <= 0 || !(block = DSNewPtr(static_cast<uint32_t>(n))))
            continue;
        std::memcpy(block, tail, static_cast<size_t>(n));
        msg->params[b.pointer] = reinterpret_cast<uintptr_t>(block);
        msg->params[b.size] = static_cast<uintptr_t>(n);
    }
    bool const alert = msg->opCode == kOpOneButtonAlert || msg->opCode == kOpTwoButtonAlert;
    int32_t const textFirst = msg->opCode == kOpDllRequest ? 1 : alert ? 2 : 0;
    if (textFirst)
        for (int32_t which = 0; which < 2; ++which) {
            int32_t const at = std::min(n, static_cast<int32_t>(kMsgInfoTextSize) * which);
            int32_t const count = std::clamp(n - at, 0, static_cast<int32_t>(kMsgInfoTextSize));
            std::memcpy(MsgInfoText(msg, textFirst, which), tail + at, static_cast<size_t>(count));
        }
    if (alert || msg->opCode == kOpRequestErrorList)
        if (UHandle const h = n > 0 ? HandleOf(tail, n) : nullptr)
            MsgInfoSetTail(msg, h, 1);
    if (msg->opCode == kOpDownLoadRequest)
        msg->params[1] = reinterpret_cast<uintptr_t>(AckPath());
    return block;
}

inline int32_t AckCommand(RTEmbConnection* conn, MgErr err) {
    if (err)
        return 0;
    ReceivedAck(conn);
    RTProtocol* const protocol = conn->m_zbCntxPtr;
    uint32_t const op = 1101 + conn->HeaderWord(kHTPParams) % 120;
    if (conn->HeaderWord(kHTPParams + 4) & 1) {
        PostAckToHost(protocol, nullptr, conn->HeaderWord(kHTPHostChannelID), op,
                      static_cast<MgErr>(conn->HeaderWord(kHTPParams + 8)), conn->HeaderWord(kHTPSeq), 0);
        return 1;
    }
    MsgInfo msg;
    InitMsgInfo(nullptr, &msg, op, nullptr, protocol, conn);
    msg.ansSeqNo = conn->HeaderWord(kHTPSeq);
    msg.result = conn->HeaderWord(kHTPParams + 12);
    int32_t const tail =
        std::min(conn->ReceivedTailSize(), conn->receiveBuffer ? DSGetHandleSize(conn->receiveBuffer) : 0);
    UPtr const block = tail > 0 ? FillFromTail(&msg, *conn->receiveBuffer, tail) : nullptr;
    // A message refused (the queue full, a close posted) stays the sender's.
    if (RTSendMsg(protocol, &msg, conn) != mgNoErr) {
        MsgInfoFreeTail(&msg);
        if (block)
            DSDisposePtr(block);
    }
    return 1;
}

// Builder hooks that answer with a copy of a fixed block.
inline MgErr AckProfileData(ZBContext*, UHandle* data) {
    static uint8_t const kBlock[] = {0, 0, 0, 2, 'p', 'd'};
    *data = HandleOf(kBlock, sizeof kBlock);
    return *data ? mgNoErr : mFullErr;
}

inline MgErr AckPrefs(RTConnection*, UHandle* block) {
    static uint8_t const kPrefs[] = {0, 0, 0, 1, 'x'};
    *block = HandleOf(kPrefs, sizeof kPrefs);
    return *block ? mgNoErr : mFullErr;
}

inline UHandle AckLoadability(RTProtocol*) {
    static uint8_t const kResult[] = {0, 0, 0, 0};
    return HandleOf(kResult, sizeof kResult);
}

// The queue's cap of the targets that install the command: a few messages,
// so that a host that stops reading meets it.
inline constexpr int32_t kAckQueueCap = 8;

inline void InstallAckCommand() {
    int32_t cap = kAckQueueCap;
    CfgGlobalAccess()->CfgWrite(kCfgLong, CfgKey("RTTarget.MaxQueuedMessages").text, &cap, 1);
    GetRTActionHooks().commandAction = AckCommand;
    RTBuildHooks& b = GetRTBuildHooks();
    b.takeProfileData = AckProfileData;
    b.getPrefsToSend = AckPrefs;
    b.takeLoadabilityResult = AckLoadability;
    b.configuredVIPath = AckPath;
}

}  // namespace rtfuzz
