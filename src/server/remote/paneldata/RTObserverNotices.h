// The notice of a VI's panel observers to the host (kOpUpdateFPObserverStatus):
// the status of the VI's local panel and whether remote panels observe the
// VI. It is queued whenever the connection's protocol is there; the writes
// start with the next background pass.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class RTEmbConnection;
class VirtualInstrument;

// 1 for no VI; 0 when there is no live connection; else the queueing's
// result.
MgErr NoticeFPObserverStatus(RTEmbConnection* conn, VirtualInstrument* vi, int32_t status, int32_t hasRemote);

// The panel observers' notice sender.
void InstallRTObserverNotices();
