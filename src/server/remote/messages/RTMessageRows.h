// The rows of the packet builder that write more than parameter copies.
#pragma once

#include "server/remote/messages/RTMessageBuild.h"

// Of the VI and its data space.
MgErr BuildSetVIState(RTBuild& b);
MgErr BuildClearChartHistory(RTBuild& b);
MgErr BuildDisplayUpdate(RTBuild& b);
MgErr BuildVIState(RTBuild& b);
MgErr BuildCallerChannels(RTBuild& b);
MgErr BuildIncDecReservedCount(RTBuild& b);
MgErr BuildAutoProbeValue(RTBuild& b);
MgErr BuildAfterProbeValue(RTBuild& b);
MgErr BuildHiliteFlags(RTBuild& b);
MgErr BuildVIHasReferences(RTBuild& b);
MgErr BuildInsertSubPanelVI(RTBuild& b);

// Of the connection, the protocol and the message's own data.
MgErr BuildCloseChannel(RTBuild& b);
MgErr BuildSyncAck(RTBuild& b);
MgErr BuildHierarchyReport(RTBuild& b);
MgErr BuildDDOAttrCall(RTBuild& b);
MgErr BuildDllRequest(RTBuild& b);
MgErr BuildAlert(RTBuild& b);
MgErr BuildProfileData(RTBuild& b);
MgErr BuildDownLoadRequest(RTBuild& b);
MgErr BuildCfgInfo(RTBuild& b);
MgErr BuildEmbeddedPath(RTBuild& b);
MgErr BuildErrorLog(RTBuild& b);
MgErr BuildTestDLLLoadable(RTBuild& b);
MgErr BuildCloseInstrumentFailed(RTBuild& b);
MgErr BuildFPDSStatusUpdate(RTBuild& b);
MgErr BuildErrorListRequest(RTBuild& b);
MgErr BuildRemoteTagList(RTBuild& b);
MgErr BuildQUILLETStatusUpdate(RTBuild& b);
