// The front-panel activity flags of a data space.
#pragma once

class DataSpace;

// Byte 24 (panel active): a DCO takes part in panel activity, a panel
// activity byte is set, table A exists with debugging flags, or list 1 is in
// use. Bit 0x1 of byte 39 (panel needs service): deallocation asked for by
// the panel option, an element or the setting, or table A's byte 7.
void DSRecomputePanelFlags(DataSpace* ds);
