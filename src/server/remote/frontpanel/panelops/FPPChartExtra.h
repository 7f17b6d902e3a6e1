// The chart points a client has been sent, forgotten when a chart's history
// is cleared, so that the client is sent them anew.
#pragma once

#include <cstdint>

class VirtualInstrument;

// For every client showing the VI: word index of chart chartId in the
// extra data-object table of the client's record of the VI set to 0.
// Nothing for a negative number, a remote-panel client or a remotely
// executed VI.
void FPPClearChartExtraInfo(VirtualInstrument* vi, int32_t chartId, int32_t index);
