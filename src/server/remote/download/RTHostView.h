// What the target keeps of the host's view of its VIs beside the VIs
// themselves: per data space the logging, window and suspend bytes and the
// panel heap the host set, and per connection the chart points already sent (the extra display-object
// list). User-interface thread only.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class DataSpace;
class EZBExtraDCOInfoList;
class RTConnection;
class RTEmbConnection;
class VirtualInstrument;

// Bits of the logging byte: to a file, to the host.
inline constexpr uint8_t kRTLogToFile = 0x1;
inline constexpr uint8_t kRTLogToHost = 0x2;

struct RTDSHostBytes {
    uint8_t logging = 0;
    uint8_t window = 0;
    uint8_t suspend = 0;
    uint32_t fpHeap = 0;  // the host's panel heap number, 0 for none
};

// The bytes of the data space, made cleared on first use.
RTDSHostBytes& RTHostBytesOf(DataSpace const* ds);
void RTForgetHostBytes(DataSpace const* ds);
// The number of data spaces with host bytes.
int32_t RTHostBytesCount();

// The connection's list; null without a live connection.
EZBExtraDCOInfoList* RTExtraDCOList(RTConnection* conn);
// The VI's charts join the connection's list, none of their points sent
// yet: 0 without a live connection or a data space, else the list's answer.
MgErr RTRememberCharts(RTConnection* conn, DataSpace* ds);

// A new embedded observer of the connection as the VI's local-panel
// observer, in the status; 2 when it cannot be made.
MgErr RTGiveEmbeddedObserver(RTEmbConnection* conn, VirtualInstrument* vi, int32_t status);

