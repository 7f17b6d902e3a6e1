// The small senders that describe one message about a VI and queue it on
// its host-target connection: only when the VI's context serves the
// protocol, the protocol has its connection and the VI's link object has a
// channel; the panel ones also only while the host shows the VI's panel.
// Nothing is queued before the protocol is established; what is queued is
// written by the user-interface thread, which the queueing wakes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "manager/report/MgErr.h"

class DataSpace;
class VirtualInstrument;

// The parameter words set, as (index, value).
using RTParamWords = std::initializer_list<std::pair<int32_t, uintptr_t>>;

// 1 for no VI, else 0 (sent or not).
MgErr RTSendVIMessage(VirtualInstrument* vi, uint32_t opCode, RTParamWords params, bool panelOpenOnly);

// A notice about the VI's context: sent without the VI's link object,
// whether or not the VI has a channel.
MgErr RTSendContextNotice(VirtualInstrument* vi, uint32_t opCode, RTParamWords params);

// The host shows the panel of the data space (its window-open byte).
bool RTHostPanelOpen(DataSpace const* ds);

// 88: the history of chart `chart` of object `object` was cleared.
MgErr RTSendChartHistoryCleared(VirtualInstrument* vi, int32_t object, int32_t chart);
// 1114: the value of object `object` changed.
MgErr RTSendDisplayUpdate(VirtualInstrument* vi, int32_t object);
// 1114 for a host that asked for the value: sent whether or not the host
// shows the panel, so that the request is always answered.
MgErr RTSendRequestedDisplayUpdate(VirtualInstrument* vi, int32_t object);
