// The remote-panel byte of a data space, kept beside it: the data-space
// header is laid out for compiled code and has no field for it. It is set
// for the data space of a clone made for a panel client, and opens the
// run-state notices of that panel to the debugging clients that observe
// it. Any thread.
#pragma once

#include <cstdint>

class DataSpace;

void FPPSetRemotePanelByte(DataSpace const* ds, uint8_t value);
// 0 for a data space without one.
uint8_t FPPRemotePanelByteOf(DataSpace const* ds);
// The data space goes: its byte with it.
void FPPForgetRemotePanelByte(DataSpace const* ds);
