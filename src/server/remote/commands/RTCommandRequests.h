// The handlers of the host requests that the dispatch itself serves: the
// connection's own requests and those on a VI's execution and debugging.
#pragma once

#include "server/remote/commands/RTCommandHandlers.h"

class DataSpace;

// Answers nothing; the read goes on.
int32_t RTNoAnswer(RTEmbConnection* conn, RTCommandArgs const& args);
// The acknowledgement without link object on host channel 0: result 0, or
// word 36 (kOpSync).
int32_t RTAckBare(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTAckBareWord36(RTEmbConnection* conn, RTCommandArgs const& args);
// The acknowledgement of the request's link object and host channel with
// word 36 as result (kOpGetAPData).
int32_t RTAckWord36(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTDisconnect(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTQuit(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTDoReset(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTReportHierInfo(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTToggleDebugging(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTReceivedAck(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTCleanUpTestSet(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTReleaseAppRes(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTTurnProfileOff(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTReqProfileData(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTUpdateRemoteTagList(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTUQSynchronize(RTEmbConnection* conn, RTCommandArgs const& args);

// Requests on the VI of the channel.
int32_t RTSetUpdateMode(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTGetDCOVal(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTCodeDCODfltMsg(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTDSFPHeapStatus(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTDSWindowStatus(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTSetVIState(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTSetDSNodeDebugFlags(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTUpdateStepDebugFlags(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTDelQEFromHiliteList(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTCanGo(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTCallGoProc(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTSetVIFreeRun(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTSetVINoFreeRun(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTResetVI(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTResume(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTEmptyHiliteList(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTSetAfterProbesState(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTRetryCore(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTSetOrClearVIFlags(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTDeQNodeFlagEnQRunQ(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTEmptySSQAndEnQRunQ(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTGetCallerForStepOut(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTSetDSByte(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTSetPriority(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTFPDCOOpFlagsSet(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTCodeSetAllDfltMsg(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTSetPTabCallFlags(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTReqHiliteFlags(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTClearChartHistory(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTSignalFPActivity(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTControlVI(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t RTRunSmartProbe(RTEmbConnection* conn, RTCommandArgs const& args);

// Puts the queue element of the index back on its run queue, unless it is
// linked in a queue already (a reset resumed it): queued twice it would
// break both queues.
void RTResumeSyncEntry(DataSpace* ds, int32_t qIndex);

// Queues a message of the op-code for the request's link object, answering
// the request's sequence number, with the first parameter words given.
void RTSendForRequest(RTEmbConnection* conn, RTCommandArgs const& args, uint32_t opCode, void* linkObj,
                      uintptr_t param0 = 0, uintptr_t param1 = 0);
