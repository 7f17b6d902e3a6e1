#include "server/remote/commands/RTCommandTable.h"

#include <algorithm>
#include <iterator>

#include "context/execbehavior/RTOpCodes.h"
#include "server/remote/commands/RTCommandRequests.h"
#include "server/remote/download/RTAttachRun.h"
#include "server/remote/download/RTDownload.h"
#include "server/remote/download/RTProfiling.h"

namespace {

// Sorted by op-code.
constexpr RTCommandEntry kCommands[] = {
    {kNoOp, RTNoAnswer, 0},
    {kOpPing, RTAckBare, kOpPingAck},
    {kOpAttach, RTWithTail<FinishAttach>, kOpAttachAck},
    {kOpDoRunCommand, RTWithTail<FinishDoRunCommand>, kOpDoRunCommandAck},
    {kOpDoResetCommand, RTDoReset, 0},
    {kOpUserUpdateDCODisplay, UserUpdateDCODisplay, kOpUserUpdateDCODisplayAck},
    {kOpContinuousUpdate, RTSetUpdateMode, kOpContinuousUpdateAck},
    {kOpNoUpdate, RTSetUpdateMode, kOpNoUpdateAck},
    {kOpDownLoad, RTWithTail<FinishDownLoad>, kOpDownLoadAck},
    {kOpDownLoadZBLib, RTWithTail<FinishDownLoadZBLib>, kOpDownLoadZBLibAck},
    {kOpDisconnect, RTDisconnect, kOpDisconnectAck},
    {kOpQuit, RTQuit, 0},
    {kOpCloseInstrument, RTWithHeader<DoCloseInstrument>, 0},
    {kOpReportHierInfo, RTReportHierInfo, 0},
    {kOpGetDCOVal, RTGetDCOVal, 0},
    {kOpCloseApp, DoSetVIEdit, kOpCloseAppAck},
    {kOpUpdateCloneMap, FinishUpdateCloneMap, kOpUpdateCloneMapAck},
    {kOpCleanUpTestSet, RTCleanUpTestSet, kOpCleanedUpTestSet},
    {kOpCloseZBLib, RTWithHeader<DoCloseZBLib>, 0},
    {kOpDownLoadZBSB, FinishDownLoadZBSB, kOpDownLoadedZBSBAck},
    {kOpDoFreeRun, RTWithTail<FinishDoFreeRun>, kOpDoFreeRunAck},
    {kOpDSFPHeapStatus, RTDSFPHeapStatus, kOpDSFPHeapStatusAck},
    {kOpDSWindowStatus, RTSetDSByte, 0},
    {kOpSync, RTAckBareWord36, kOpSyncAck},
    {kOpAttachZBLib, RTWithTail<FinishAttachZBLib>, kOpAttachZBLibAck},
    {kOpNodeFlag, DoNodeFlag, kOpNodeFlagAck},
    {kOpSetVIState, RTSetVIState, kOpSetInstrStateAck},
    {kOpSetDSNodeDBGFlagsFlag, RTSetDSNodeDebugFlags, kOpSetDSNodeDBGFlagsFlagsAck},
    {kOpUpdateStepDebugFlags, RTUpdateStepDebugFlags, kOpUpdateStepDebugFlagsAck},
    {kOpEnQRunQ, DoEnQRunQ, kOpEnQRunQAck},
    {kOpDelQEFromHiliteList, RTDelQEFromHiliteList, kOpDelQEFromHiliteListAck},
    {kOpCanGo, RTCanGo, kOpCanGoAck},
    {kOpCallGoProc, RTCallGoProc, kOpCallGoProcAck},
    {kOpSetVIFreeRun, RTSetVIFreeRun, kOpSetVIFreeRunAck},
    {kOpSetVINoFreeRun, RTSetVINoFreeRun, kOpSetVINoFreeRunAck},
    {kOpResetVI, RTResetVI, kOpResetVIAck},
    {kOpResume, RTResume, kOpResumeAck},
    {kOpDeQSSQ, DoDeQSSQ, kOpDeQSSQAck},
    {kOpEmptyHiliteList, RTEmptyHiliteList, kOpEmptyHiliteListAck},
    {kOpSetAfterProbesState, RTSetAfterProbesState, kOpEnQRunQorPause},
    {kOpRetryCore, RTRetryCore, kOpRetryCoreAck},
    {kOpEnqPrEQ, DoEnqPrEQ, kOpEnqPrEQAck},
    {kOpSendAliasInfo, AddAliases, 0},
    {kOpSetOrClearVIFlags, RTSetOrClearVIFlags, kOpSetOrClearVIFlagsEZB},
    {kOpDeQNodeFlagEnQRunQ, RTDeQNodeFlagEnQRunQ, kOpDeQNodeFlagEnQRunQAck},
    {kOpEmptySSQAndEnQRunQ, RTEmptySSQAndEnQRunQ, kOpEmptySSQAndEnQRunQAck},
    {kOpGetCallerForStepOut, RTGetCallerForStepOut, kOpGetCallerForStepOutAck},
    {kOpSetLoggingFlag, RTSetDSByte, kOpSetLoggingFlagAck},
    {kOpSetviWindowFlag, RTSetDSByte, kOpSetviWindowFlagAck},
    {kOpSetviSuspendFlag, RTSetDSByte, kOpSetviSuspendFlagAck},
    {kOpSetPriorityAck, RTSetPriority, kOpSetPriorityAckEZB},
    {kOpFPHeapOpValueUpdate, SendAllDCOValues, 0},
    {kOpDoDDOAttrCallDone, DoDDOAttrCallDone, 0},
    {kOpDoReset, RTDoReset, 0},
    {kOpDebuging, RTToggleDebugging, 0},
    {kOpFPDCOOpFlagsSet, RTFPDCOOpFlagsSet, 0},
    {kOpCodeSetAllDfltMsg, RTCodeSetAllDfltMsg, 0},
    {kOpSetPTabCallFlags, RTSetPTabCallFlags, 0},
    {kOpHZBReqHiliteFlags, RTReqHiliteFlags, 0},
    {kOpTurnProfileOn, RTWithTail<GetVIFlagsAndSetProfOn>, 0},
    {kOpTurnProfileOff, RTTurnProfileOff, 0},
    {kOpHZBReqProfileData, RTReqProfileData, 0},
    {kOpOneButtonAlertAck, RTReceivedAck, 0},
    {kOpTwoButtonAlertAck, RTReceivedAck, 0},
    {kOpDownLoadRequestAck, RTReceivedAck, 0},
    {kOpVIHasReferences, RTAckBare, kOpVIHasReferencesAck},
    {kOpDocMod, DoSetVIEdit, kOpCloseAppAck},
    {kOpPingReplyToEzb, RTReceivedAck, 0},
    {kOpGetCfgInfo, GetCfgInfo, kOpGetCfgInfoAck},
    {kOpSendCfgInfo, FinishSetCfgInfo, 0},
    {kOpGetEmbeddedPath, GetEmbeddedPath, kOpGetEmbeddedPathAck},
    {kOpConfirmPassword, ConfirmPassword, kOpConfirmPasswordAck},
    {kOpGetEZBErrors, GetEZBErrors, kOpGetEZBErrorsAck},
    {kOpReleaseAppRes, RTReleaseAppRes, kOpReleaseAppResAck},
    {kOpTestDLLLoadable, TestDLLLoadable, kOpTestDLLLoadableAck},
    {kOpkOpTransferFile, TransferFile, kOpkOpTransferFileAck},
    {kOpClearChartHistory, RTClearChartHistory, 0},
    {kOpSignalFPActivity, RTSignalFPActivity, 0},
    {kOpDownloadErrorList, DownloadErrorList, 0},
    {kOpUpdateRemoteTagList, RTUpdateRemoteTagList, 0},
    {kOpControlVI, RTControlVI, 0},
    {kOpGetAPData, RTAckWord36, kOpGetAPDataAck},
    {kOpRunSmartProbe, RTRunSmartProbe, kOpRunSmartProbeAck},
    {kOpCodeDCODfltMsg, RTCodeDCODfltMsg, 0},
    {kOpUQSynchronize, RTUQSynchronize, 0},
};

constexpr bool Sorted() {
    for (size_t i = 1; i < std::size(kCommands); ++i)
        if (kCommands[i - 1].opCode >= kCommands[i].opCode)
            return false;
    return true;
}
static_assert(Sorted());

}  // namespace

RTCommandEntry const* FindRTCommand(int32_t opCode) {
    auto const end = std::end(kCommands);
    auto const it = std::lower_bound(std::begin(kCommands), end, opCode,
                                     [](RTCommandEntry const& e, int32_t op) { return e.opCode < op; });
    return it != end && it->opCode == opCode ? it : nullptr;
}
