#include "editor/events/InternalMessages.h"

#include <array>

#include "editor/base/CloseOpScope.h"
#include "editor/base/ExecRecordAccess.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/ErrorOutMessage.h"
#include "editor/events/PanelSuspend.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/messages";
// Results of the protocols' pending-message routines that count as success.
constexpr MgErr kPending = 55;

using MessageHandler = void (*)(WEvent const& event);

MainEventServices const& S() {
    return GetMainEventServices();
}

template <class T>
T* Ptr(WEvent const& e, int n) {
    return reinterpret_cast<T*>(MsgArg(e, n));
}

template <class... A>
void Call(void (*op)(A...), A... args) {
    if (op)
        op(args...);
}

bool IsLiveProtocol(RTProtocol* protocol) {
    return protocol && S().isValidRTProtocol && S().isValidRTProtocol(protocol);
}

void ReportOldEvent(WEvent const&) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Why is someone still using this old event";
}

void ReportDownloadTestSet(WEvent const&) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "kDownloadTestSet event no longer supported";
}

void BuildHierarchy(WEvent const&) {
    Call(S().buildVIHierarchy);
}

void FinishTopLevelRun(WEvent const& e) {
    Call(S().finishTopLevelVIRun, Ptr<DataSpace>(e, 1));
}

void SettleRunState(WEvent const& e) {
    Call(S().settleVIRunState, Ptr<DSHeader>(e, 1));
}

void ErrorStop(WEvent const& e) {
    Call(S().reportVIErrorStop, Ptr<DataSpace>(e, 1), MsgArg(e, 2), MsgArg(e, 3), MsgArg(e, 4), MsgArg(e, 5));
}

void ExecStateAfterRun(WEvent const& e) {
    Call(S().updateVIExecStateAfterRun, Ptr<VirtualInstrument>(e, 1));
}

void RunNotice(WEvent const& e) {
    Call(S().rtSendVIRunNotice, Ptr<DSHeader>(e, 2), MsgArg(e, 3), MsgArg(e, 4));
}

void DeferredDealloc(WEvent const& e) {
    Call(S().recoverDeferredDeallocation, Ptr<DSHeader>(e, 1), Ptr<void>(e, 2));
}

void ProcessUpdates(WEvent const& e) {
    Call(S().processUpdateQueue, Ptr<DataSpace>(e, 1), Ptr<VirtualInstrument>(e, 2), int32_t{1});
}

// The title of a VI's window: there are no windows on this target.
void TitleUpdate(WEvent const& e) {
    auto* vi = Ptr<VirtualInstrument>(e, 1);
    if (S().isValidVI && S().isValidVI(vi))
        return;
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "Title update for a VI that no longer exists: " << DbgFmtPtr(vi);
}

void NodeStop(WEvent const& e) {
    Call(S().debugNodeStopNotify, Ptr<VirtualInstrument>(e, 1), MsgArg(e, 2), MsgArg(e, 3), MsgArg(e, 4));
}

void RTRead(WEvent const& e) {
    auto* protocol = Ptr<RTProtocol>(e, 1);
    if (!IsLiveProtocol(protocol) || !S().rzbReadPendingMsges)
        return;
    MgErr const err = S().rzbReadPendingMsges(protocol, 0);
    if (err != mgNoErr && err != kPending)
        Call(S().rtProtocolDisconnect, protocol, int32_t{1}, int32_t{0});
}

void SendToHost(WEvent const& e) {
    auto* protocol = Ptr<RTProtocol>(e, 8);
    if (protocol) {
        if (IsLiveProtocol(protocol))
            Call(S().rzbFinishWriteToFifoQue, protocol, MsgArg(e, 1), MsgArg(e, 2), MsgArg(e, 3), MsgArg(e, 4),
                 MsgArg(e, 5), MsgArg(e, 6), MsgArg(e, 7));
        else
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "Lost Protocol Object!!!";
        return;
    }
    if (!S().rdFindVIConnection)
        return;
    DataSpace* ds = nullptr;
    ProtocolConnection* const connection = S().rdFindVIConnection(Ptr<void>(e, 2), &ds);
    if (connection && S().fpServerSendDebugOp)
        S().fpServerSendDebugOp(connection, MsgArg(e, 1), ds, MsgArg(e, 3), MsgArg(e, 4), MsgArg(e, 5), MsgArg(e, 6),
                                MsgArg(e, 7));
}

void RTScheduleRead(WEvent const& e) {
    auto* protocol = Ptr<RTProtocol>(e, 1);
    if (IsLiveProtocol(protocol))
        Call(S().rzbScheduleRead, protocol, MsgArg(e, 2));
}

void ResetCommand(WEvent const& e) {
    Call(S().execDoResetCommand, DataSpaceVI(Ptr<DataSpace>(e, 1)));
}

void RTCommand(WEvent const& e) {
    Call(S().rtEmbDeferredCommandAction, MsgArg(e, 1), MsgArg(e, 2), MsgArg(e, 3), MsgArg(e, 4), MsgArg(e, 5),
         MsgArg(e, 6), MsgArg(e, 7), MsgArg(e, 8));
}

void StepNotice(WEvent const& e) {
    auto* vi = Ptr<VirtualInstrument>(e, 1);
    Call(S().rtSendVIStepNotice, VIDataSpace(vi));
    Call(S().rdNotifyVIStep, vi);
}

void VIRefDestroy(WEvent const& e) {
    Call(S().viRefDestroyMessage, MsgArg(e, 1));
}

// Gives back the purge protection its poster took, then closes or purges
// the VI inside a close operation.
void CloseOrPurgeVI(WEvent const& e) {
    auto* vi = Ptr<VirtualInstrument>(e, 1);
    Call(S().setPurgeability, vi, int32_t{1});
    CloseOpScope scope(1, 1, 0);
    if (MsgArg(e, 2)) {
        if (S().purgeVI)
            S().purgeVI(vi, 0, 1);
    } else if (S().closeVI) {
        S().closeVI(vi);
    }
}

void DisposeProfiles(WEvent const&) {
    Call(S().disposeProfileRecords);
}

template <MgErr (*MainEventServices::*Pending)(ProtocolConnection*)>
void ConnectionPending(WEvent const& e, char const* text) {
    if (!S().resolveConnectionID || !(S().*Pending))
        return;
    ProtocolConnection* connection = S().resolveConnectionID(MsgArg(e, 1));
    if (!connection)
        return;
    MgErr const err = (S().*Pending)(connection);
    if (err != mgNoErr && err != kPending)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << text << DbgFmtNum(static_cast<unsigned long>(static_cast<uint32_t>(err)), "%lx");
}

void FPPRead(WEvent const& e) {
    ConnectionPending<&MainEventServices::fppReadPendingMsgs>(e, "err while FPPReadPendingMsgs err = ");
}

void FPPWrite(WEvent const& e) {
    ConnectionPending<&MainEventServices::fppWritePendingMsges>(e, "err while FPPWritePendingMsges err = ");
}

void RemoteVIEvent(WEvent const& e) {
    Call(S().handleRemoteVIEvent, MsgArg(e, 1), MsgArg(e, 2), MsgArg(e, 3), MsgArg(e, 4), MsgArg(e, 5),
         MsgArg(e, 6), MsgArg(e, 7));
}

void ErrorOut(WEvent const& e) {
    HandleErrorOutMessage(Ptr<QElement>(e, 2), static_cast<MgErr>(MsgArg(e, 1)), Ptr<void>(e, 5),
                          Ptr<void>(e, 3));
}

void SysCommand(WEvent const& e) {
    Call(S().handleDZBSysCommand, MsgArg(e, 1), MsgArg(e, 2), MsgArg(e, 3), MsgArg(e, 4));
}

void VIStop(WEvent const& e) {
    Call(S().debugVIStopNotify, Ptr<VirtualInstrument>(e, 1));
}

// Entry 0 stands for no message; null entries do nothing.
constexpr std::array<MessageHandler, kZBMessageCount + 1> MakeTable() {
    std::array<MessageHandler, kZBMessageCount + 1> t{};
    t[kMsgPanelSuspend] = HandlePanelSuspend;
    t[kMsgPanelSuspendEnd] = HandlePanelSuspendEnd;
    t[kMsgOldEvent] = ReportOldEvent;
    t[kMsgBuildVIHierarchy] = BuildHierarchy;
    t[kMsgFinishTopLevelRun] = FinishTopLevelRun;
    t[kMsgSettleRunState] = SettleRunState;
    t[kMsgErrorStop] = ErrorStop;
    t[kMsgExecStateAfterRun] = ExecStateAfterRun;
    t[kMsgRunNotice] = RunNotice;
    t[kMsgDeferredDealloc] = DeferredDealloc;
    t[kMsgProcessUpdateQueue] = ProcessUpdates;
    t[kMsgTitleUpdate] = TitleUpdate;
    t[kMsgNodeStop] = NodeStop;
    t[kMsgRTRead] = RTRead;
    t[kMsgSendToHost] = SendToHost;
    t[kMsgRTScheduleRead] = RTScheduleRead;
    t[kMsgResetCommand] = ResetCommand;
    t[kMsgRTCommand] = RTCommand;
    t[kMsgStepNotice] = StepNotice;
    t[kMsgVIRefDestroy] = VIRefDestroy;
    t[kMsgCloseOrPurgeVI] = CloseOrPurgeVI;
    t[kMsgDownloadTestSet] = ReportDownloadTestSet;
    t[kMsgDisposeProfiles] = DisposeProfiles;
    t[kMsgFPPRead] = FPPRead;
    t[kMsgFPPWrite] = FPPWrite;
    t[kMsgRemoteVIEvent] = RemoteVIEvent;
    t[kMsgErrorOut] = ErrorOut;
    t[kMsgSysCommand] = SysCommand;
    t[kMsgPanelSuspendWait] = HandlePanelSuspendWait;
    t[kMsgVIStop] = VIStop;
    return t;
}

constexpr std::array<MessageHandler, kZBMessageCount + 1> kHandlers = MakeTable();

}  // namespace

void HandleZBMessage(WEvent const& event) {
    intptr_t const number = MsgNumber(event);
    if (number < 1 || number > kZBMessageCount)
        return;
    if (MessageHandler handler = kHandlers[static_cast<size_t>(number)])
        handler(event);
}
