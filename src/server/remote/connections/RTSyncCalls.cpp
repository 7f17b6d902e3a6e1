#include "server/remote/connections/RTSyncCalls.h"

#include <algorithm>
#include <cstring>

#include "context/app/ZBContext.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/report/DebugStream.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"

static const char _rcsid_[] = "";

int32_t gInCommandAction = 0;

namespace {

constexpr char kSource[] = "server/rtsynccalls";

char const* OpName(uint32_t opCode) {
    char const* const name = RTOpCodeName(static_cast<int32_t>(opCode));
    return name ? name : "";
}

void CopyResult(RTConnection* conn, RTSyncSlot const& slot, uint32_t opCode, void* dest, uint32_t size) {
    int32_t const tailSz = std::max(conn->ReceivedTailSize(), 0);
    unsigned char const* const tail = tailSz > 0 ? *conn->receiveBuffer : nullptr;
    auto const word = [&](size_t offset) { return conn->HeaderWord(offset); };
    switch (static_cast<int32_t>(opCode)) {
    case kOpSyncAck:
        if (slot.resultSize != static_cast<uint32_t>(tailSz) && !(slot.flags & kRTSyncHandleResult)) {
            DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
                << "ReceivedAck:kOpSyncAck - return data sizes do not match";
            return;
        }
        [[fallthrough]];
    case kOpDoDDOAttrCallDone:
        if (tail)
            std::memcpy(dest, tail, std::min(size, static_cast<uint32_t>(tailSz)));
        return;
    case kOpTwoButtonAlertAck:
    case kOpVIHasReferencesAck:
    case kOpConfirmPasswordAck:
        if (size >= sizeof(uint32_t)) {
            uint32_t const result = word(kHTPResult);
            std::memcpy(dest, &result, sizeof result);
        }
        return;
    case kOpGetCallerForStepOutAck: {
        size_t const n = std::min<size_t>(size / sizeof(uint32_t), kHTPParamWordCount);
        for (size_t i = 0; i < n; ++i) {
            uint32_t const value = word(kHTPParams + 4 * i);
            std::memcpy(static_cast<unsigned char*>(dest) + i * sizeof value, &value, sizeof value);
        }
        return;
    }
    case kOpGetEmbeddedPathAck:
        if (tail)
            FUnFlattenPathFromBuffer(tail, static_cast<Path_t***>(dest), tailSz);
        return;
    default:
        return;
    }
}

}  // namespace

int32_t RTSyncCallTimeoutMs() {
    int32_t secs = 0;
    if (CfgGetDefault(kCfgLong, CfgKey("RTTarget.SyncCallTimeoutSecs").text, &secs) != mgNoErr || secs < 0)
        secs = kRTDefaultSyncCallTimeoutSecs;
    return secs > 0x7FFFFFFF / 1000 ? 0x7FFFFFFF : secs * 1000;
}

MgErr SyncCallIsReturned(SyncCallParam* param, int32_t* done) {
    RTConnection* const conn = RTLiveConnection(param->protocol);
    if (!conn || param->slot < 0 || param->slot >= kRTSyncSlotCount || !conn->syncSlots[param->slot].sentOpCode) {
        *done = 1;
        return mgArgErr;
    }
    *done = conn->syncSlots[param->slot].returned > 0;
    return mgNoErr;
}

MgErr MakeProtocolSyncCall(RTProtocol* protocol, MsgInfo* msg, uint32_t awaitedOpCode, MgErr* answerErr,
                           uint32_t flags, uint32_t resultSize, void* result) {
    if (!IsValidRTProtocol(protocol))
        return ncConnClosedErr;
    if (gInCommandAction) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "Should never make sync call from inside command action";
        return ncConnClosedErr;
    }
    RTConnection* const conn = RTLiveConnection(protocol);
    if (!conn)
        return ncConnClosedErr;
    int32_t index = 0;
    while (index < kRTSyncSlotCount && conn->syncSlots[index].sentOpCode)
        ++index;
    if (index == kRTSyncSlotCount) {
        DebugStream report(kSource, __LINE__, _rcsid_, kDWarnInternal);
        report << "MakeSyncCallEx: No available slots for opcode";
        for (RTSyncSlot const& s : conn->syncSlots)
            report << DbgFmtNum(static_cast<long>(s.seqNo), "sent:%d ") << DbgFmtNum(static_cast<long>(s.sentOpCode), "%d=")
                   << OpName(s.sentOpCode) << DbgFmtNum(static_cast<long>(s.awaitedOpCode), ", waiting for %d=")
                   << OpName(s.awaitedOpCode) << "\n";
        return mgArgErr;
    }
    RTSyncSlot& slot = conn->syncSlots[index];
    slot = RTSyncSlot{msg->seqNo, msg->opCode, awaitedOpCode, 0, mgNoErr, resultSize, result, flags};
    SyncCallParam param{protocol, index};
    MgErr const err = RTProtocolWait(
        protocol, [](void* p, int32_t* done) { return SyncCallIsReturned(static_cast<SyncCallParam*>(p), done); },
        &param, RTSyncCallTimeoutMs());
    RTConnection* const live = RTLiveConnection(protocol);
    if (err) {
        // The slot is given back, so that a late answer finds no result
        // to write and later calls find it free.
        if (live == conn)
            conn->syncSlots[index] = RTSyncSlot{};
        // A slot that went with its closed connection.
        RTProtocolPart const* const part = FindProtocolPart(protocol);
        return !part || part->closeError != mgNoErr ? MgErr{ncTimeOutErr} : err;
    }
    if (live == conn) {
        if (answerErr)
            *answerErr = conn->syncSlots[index].error;
        conn->syncSlots[index] = RTSyncSlot{};
    }
    return mgNoErr;
}

MgErr MakeSyncCallEx(ZBContext* context, MsgInfo* msg, uint32_t awaitedOpCode, MgErr* answerErr, uint32_t flags,
                     uint32_t resultSize, void* result) {
    RTProtocol* const protocol = context ? context->GetRTProtocol() : nullptr;
    return MakeProtocolSyncCall(protocol, msg, awaitedOpCode, answerErr, flags, resultSize, result);
}

MgErr MakeSyncCall(ZBContext* context, MsgInfo* msg, uint32_t awaitedOpCode, MgErr* answerErr, uint32_t resultSize,
                   void* result) {
    return MakeSyncCallEx(context, msg, awaitedOpCode, answerErr, 0, resultSize, result);
}

void ReceivedAck(RTConnection* conn) {
    uint32_t const opCode = conn->HeaderWord(kHTPOpCode);
    uint32_t const answered = conn->HeaderWord(kHTPAnsweredSeq);
    RTSyncSlot* slot = nullptr;
    for (RTSyncSlot& s : conn->syncSlots)
        if (s.sentOpCode && s.awaitedOpCode == opCode && s.seqNo == answered) {
            slot = &s;
            break;
        }
    if (!slot)
        return;
    void* dest = slot->result;
    uint32_t size = slot->resultSize;
    if (slot->flags & kRTSyncHandleResult) {
        int32_t const tailSz = std::max(conn->ReceivedTailSize(), 0);
        auto const handle = static_cast<DSHandle>(slot->result);
        size = static_cast<uint32_t>(tailSz);
        dest = handle && DSSetHandleSize(handle, size) == mgNoErr ? *handle : nullptr;
    }
    slot->returned = 1;
    slot->error = static_cast<MgErr>(conn->HeaderWord(kHTPError));
    if ((slot->flags & kRTSyncHandleResult) && slot->result && !dest) {
        // The answer's bytes did not fit: the caller must not take it whole.
        slot->error = mFullErr;
        return;
    }
    if ((size == 0 && !(slot->flags & kRTSyncHandleResult)) || !dest)
        return;
    CopyResult(conn, *slot, opCode, dest, size);
}
