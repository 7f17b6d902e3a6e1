// The messages that hold a VI's queue element for the host: the panel
// update queue's synchronize (1183), and the notices that a VI's panel
// opens (1184) or closes (1185) while it runs for the host. With wait set the element is parked on the host's
// connection until the host's kOpEnQRunQ releases it; a notice that cannot
// be sent puts a waiting element back on its run queue at once, so that
// the VI never waits for a host that will not answer.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class DataSpace;

// kOpExecOpenFP or kOpExecCloseFP for the data space's VI: 1 without a VI,
// 64 when its context has no protocol, else 0 or the queueing's result.
// The element (null: none) names the calling VI; without one the VI is its
// own caller.
MgErr RTNoticeExecPanel(uint32_t opCode, DataSpace* ds, int32_t word, QElement* element, int32_t wait);

// kOpUQSynchronize with the element's index, for a VI whose host is
// established and gave it a channel: true when sent, the element then held
// on the connection's synchronization list until the host's answer or the
// connection's close; false when the caller is to resume it at once.
bool RTSynchronize(DataSpace* ds, int32_t qIndex);
