// The covers of the diagram's IrDA and Bluetooth functions. This host has
// neither transport: every entry answers 58 (not supported).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

extern "C" {

MgErr IrdaCreateListener(void);
// Asks the socket layer for the devices in reach; its error, the outputs untouched.
MgErr IrdaDiscover(uint16_t* count, void* devices);
MgErr IrdaOpenConCover(void);
MgErr BtCreateListener(void);
MgErr BtDiscoverCover(void);
MgErr BtOpenConCover(void);
MgErr BtSetModeCover(void);
MgErr BtGetModeCover(void);
MgErr BtRfCommServiceQueryCover(void);

}  // extern "C"
