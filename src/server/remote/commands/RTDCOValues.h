// The values of a VI's front-panel objects taken into its data space and
// told to the host: what the host asks for when it shows the VI's panel.
#pragma once

class DataSpace;
class VirtualInstrument;

// For each object of the data space whose transfer value the panel has not
// taken (every object with force): the value copied into the data space
// and, with send, its display update scheduled for the host.
void RTSendAllDCOValues(VirtualInstrument* vi, DataSpace* ds, bool send, bool force);
