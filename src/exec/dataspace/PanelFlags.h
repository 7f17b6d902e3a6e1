// The front-panel activity flags of a data space.
#pragma once

#include <cstdint>

class DataSpace;

// Byte 24 (panel active): a DCO takes part in panel activity, a panel
// activity byte is set, table A exists with debugging flags, or list 1 is in
// use. Bit 0x1 of byte 39 (panel needs service): deallocation asked for by
// the panel option, an element or the setting, or table A's byte 7.
void DSRecomputePanelFlags(DataSpace* ds);

// Binds every DCO to the panel and stores it in the header; the panel
// bytes 32 and 33 say whether the data space has a panel to serve (with a
// panel 1; a clone without one takes flag; other VIs 1 when their flags ask
// for one or the front-panel protocol keeps it). Then the flags above.
void DSAttachFrontPanel(DataSpace* ds, void* panel, int32_t mode, int32_t flag);
