#include <algorithm>

#include "context/app/ZBContext.h"
#include "context/execbehavior/RTProtocol.h"
#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIEntryRecord.h"
#include "linker/vilife/VIPurge.h"
#include "manager/app/WindowManager.h"
#include "manager/diag/ReportHandler.h"
#include "manager/report/DebugStream.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/commands/RTCommandRequests.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/connections/RTRemoteVIEvent.h"
#include "server/remote/connections/RTSyncCalls.h"
#include "server/remote/packets/HTPPacket.h"
#include "server/tcp/server/TSServerStart.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocolezb";
constexpr int32_t kServerRestartDelayMs = 100;

ZBContext* ContextOf(RTCommandArgs const& args) {
    return args.protocol->GetZBContext();
}

}  // namespace

void RTSendForRequest(RTEmbConnection* conn, RTCommandArgs const& args, uint32_t opCode, void* linkObj,
                      uintptr_t param0, uintptr_t param1) {
    MsgInfo msg;
    InitMsgInfo(ContextOf(args), &msg, opCode, linkObj, args.protocol, conn);
    msg.ansSeqNo = args.Seq();
    msg.params[0] = param0;
    msg.params[1] = param1;
    RTSendMsg(args.protocol, &msg, conn);
}

void RTResumeSyncEntry(DataSpace* ds, int32_t qIndex) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    QElement* const element = h ? QEFromIdx(h, qIndex) : nullptr;
    if (!element)
        return;
    DSRightsHold const rights(h);
    if (!ElementIsLinked(element))
        EnQRunQ(element);
}

int32_t RTNoAnswer(RTEmbConnection*, RTCommandArgs const&) {
    return 1;
}

int32_t RTAckBare(RTEmbConnection*, RTCommandArgs const& args) {
    RTAckRequest(args, nullptr, 0, mgNoErr);
    return 1;
}

int32_t RTAckBareWord36(RTEmbConnection*, RTCommandArgs const& args) {
    RTAckRequest(args, nullptr, 0, mgNoErr, args.Word(kHTPParams));
    return 1;
}

int32_t RTAckWord36(RTEmbConnection*, RTCommandArgs const& args) {
    RTAckRequest(args, args.linkObj, args.HostChannel(), mgNoErr, args.Word(kHTPParams));
    return 1;
}

int32_t RTDisconnect(RTEmbConnection* conn, RTCommandArgs const& args) {
    RTAckBare(conn, args);
    return 0;
}

int32_t RTQuit(RTEmbConnection*, RTCommandArgs const& args) {
    PostRemoteVIEvent(kOpQuit, nullptr, 0, args.Seq(), 0, 0, 0, args.protocol);
    return 0;
}

// kOpDoResetCommand and kOpDoReset: the user-interface thread resets the VI,
// answers and restarts reading.
int32_t RTDoReset(RTEmbConnection*, RTCommandArgs const& args) {
    if (!args.vi)
        return 1;
    MgErr const err = PostRemoteVIEvent(static_cast<int32_t>(args.OpCode()), args.vi, args.HostChannel(), args.Seq(),
                                        0, 0, 1, args.protocol);
    return err ? 1 : 0;
}

int32_t RTReportHierInfo(RTEmbConnection* conn, RTCommandArgs const& args) {
    conn->hierarchyReport = !conn->hierarchyReport;
    if (conn->hierarchyReport && RTProtocolState(args.protocol) > kRTProtoAccepted)
        RTSendForRequest(conn, args, kOpZBHierInfo, nullptr);
    return 1;
}

int32_t RTToggleDebugging(RTEmbConnection*, RTCommandArgs const&) {
    gDebugging = gDebugging ? 0 : 1;
    return 1;
}

int32_t RTReceivedAck(RTEmbConnection* conn, RTCommandArgs const&) {
    ReceivedAck(conn);
    return 1;
}

int32_t RTCleanUpTestSet(RTEmbConnection*, RTCommandArgs const& args) {
    ZBContext* const context = ContextOf(args);
    bool serverRunning = false;
    if (ZBContextIsValid(context)) {
        context->ResetActiveVIs(1);
        serverRunning = TSGetServerStatus(context, nullptr) != 0;
        CleanUpTestSet(0, 0, context);
        auto const count = GetRTActionHooks().contextVICount;
        if (count && count(context) != 0)
            DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
                << "RTEmbConnection::CommandAction: kOpCleanUpTestSet: CleanUpTestSet did not clean up all VIs";
    }
    RTAckRequest(args, nullptr, args.HostChannel(), mgNoErr);
    if (serverRunning) {
        WSleep(kServerRestartDelayMs);
        TSSwitchServer(context, 1);
    }
    return 1;
}

int32_t RTReleaseAppRes(RTEmbConnection*, RTCommandArgs const& args) {
    auto const release = GetRTCommandHooks().releaseAppRes;
    RTAckRequest(args, nullptr, args.HostChannel(), release ? release() : mgNoErr);
    return 1;
}

int32_t RTTurnProfileOff(RTEmbConnection*, RTCommandArgs const&) {
    SetVIProfileState(0);
    if (auto const stop = GetRTCommandHooks().stopContextProfiling)
        stop();
    return 1;
}

int32_t RTReqProfileData(RTEmbConnection* conn, RTCommandArgs const& args) {
    RTSendForRequest(conn, args, kOpRZBRetProfileData, nullptr);
    return 1;
}

int32_t RTUpdateRemoteTagList(RTEmbConnection* conn, RTCommandArgs const& args) {
    MsgInfo msg;
    InitMsgInfo(ContextOf(args), &msg, kOpUpdateRemoteTagListAck, nullptr, args.protocol, conn);
    msg.ansSeqNo = args.Seq();
    if (auto const read = GetRTCommandHooks().readRemoteTagRecord)
        read(args.tail, args.tailSize, msg.params);
    RTSendMsg(args.protocol, &msg, conn);
    return 1;
}

int32_t RTUQSynchronize(RTEmbConnection* conn, RTCommandArgs const& args) {
    if (!args.ds || !conn->uQSynchronizeList)
        return 1;
    auto const qIndex = static_cast<int32_t>(args.Word(kHTPParams));
    auto& list = *conn->uQSynchronizeList;
    auto const found = std::find_if(list.begin(), list.end(), [&](RTSyncEntry const& e) {
        return e.qIndex == qIndex && e.ds == args.ds;
    });
    if (found == list.end()) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "RTEmbConnection::CommandAction: kOpUQSynchronize: element not found";
        return 1;
    }
    list.erase(found);
    RTResumeSyncEntry(args.ds, qIndex);
    return 1;
}
