// The VI notices to the host: the VI's state (27), its flags (46), its idle
// code (1187), the execution and debugging notices (1104 to 1170),
// installed as the senders of the VI execution states, and the clean-up
// notices (1116, 1113).
#pragma once

#include <cstdint>

#include "editor/vistate/VIStateNotices.h"
#include "manager/report/MgErr.h"

class DataSpace;
struct DSHeader;

// Sends the notice for the VI when its host may hear it: 1 for no VI, else
// 0 or the queueing's result.
MgErr RTSendVIStateNotice(VINotice notice, VirtualInstrument* vi, intptr_t word1, intptr_t word2);

// 1116 and 1113: the clean-ups of the data space ran, or those of its
// reset; only queued.
void RTNoticeCallCleanupProcs(DataSpace* ds);
void RTNoticeCallResetCleanupProcs(DataSpace* ds);

// 1189: the chart record of object dco, display object record, was set up
// (flag 1) or released (0) in the data space.
MgErr RTNoticeInitDisposeStripChart(DSHeader* ds, int32_t dco, int32_t record, int32_t flag);

// 1163: the run of the data space's VI invalidates the host's debug view of
// it; the caller's data-space header and node index go with it.
void RTSendVIRunNotice(DSHeader* ds, intptr_t callerDS, intptr_t callerNode);

// Installs every host notice with SetVINoticeSender, and the clean-up
// notices in the clean-up services.
void InstallRTVINotices();
