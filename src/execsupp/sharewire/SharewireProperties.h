// The properties of a data-connection refnum that compiled code reads and
// sets: 0 status and error, 1 the URL given, 2 and 3 the buffer's byte and
// packet limits, 4 and 5 its utilizations. Every other number answers 1.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

enum SWProperty : int32_t {
    kSWPropStatus = 0,
    kSWPropURL = 1,
    kSWPropMaxBytes = 2,
    kSWPropMaxPackets = 3,
    kSWPropBytesUtil = 4,
    kSWPropPacketsUtil = 5
};

extern "C" {

// value: two int32 (0), a long-string handle variable (1), an int32 (2, 3),
// a double (4, 5). A null value does nothing and answers 0.
MgErr SharewireGetProperty(uint32_t refnum, int32_t property, void* value);
// Only the limits can be set: the buffer takes the limit, then a library
// that accepts limits is told both (0x800401F8 from one that does not).
MgErr SharewireSetProperty(uint32_t refnum, int32_t property, void* value);

}  // extern "C"
