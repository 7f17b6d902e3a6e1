// The primitives that running VIs call on data connections: open, close,
// read and write. A read or write takes its connection from a refnum of the
// open primitive, or from a URL text or a resource name, for which the node
// makes its own connection on first use and keeps it through its parameter
// block. A primitive that must wait answers 55; the node finds its result in
// the parameter block when it wakes.
#pragma once

#include <cstdint>

#include "execsupp/sharewire/DiagramSWParamBlock.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DiagramSW;

// Input kinds of read and write: a long-string handle variable holding the
// URL, a resource-object refnum whose name is the URL, a data-connection refnum.
enum SWInputKind : int32_t { kSWInputURL = 1, kSWInputResource = 2, kSWInputRefnum = 3 };

inline constexpr MgErr kSWWriteOnlyErr = 1114;   // write without write access
inline constexpr MgErr kSWReadOnlyErr = 1115;    // read without read access
inline constexpr MgErr kSWBusyOtherErr = 1132;   // waits for a disconnection or a write
inline constexpr MgErr kSWConnectingErr = 1133;  // waits for its connection
inline constexpr MgErr kSWWaitingDataErr = 1134; // already waits for new data
inline constexpr MgErr kSWInProgressErr = 1180;  // another primitive is in progress
inline constexpr MgErr kSWWriteNotAckedErr = 1183;
// Empty URL or resource name.
inline constexpr MgErr kSWEmptyURLErr = 54;

// The access mode of an open mode: 0 → 3, 1 → 69, 2 → 7, 3 → 11, 4 → 15, other → 7.
int32_t SWAccessModeOf(int32_t mode);

// The write step, with the lock held: from the write primitive and from the
// wake-up after the connection came up.
MgErr SWDoWrite(DiagramSW* object, DiagramSWParamBlock* pb);

extern "C" {

// input: kind 1 a long-string handle variable, any other kind a resource refnum.
MgErr RTSWireRefOpen(uint32_t* refnum, void* input, int32_t kind, int32_t mode, int32_t timeout,
                     DiagramSWParamBlock* pb);
MgErr RTSWireRefClose(uint32_t refnum, int32_t timeout, DiagramSWParamBlock* pb);
MgErr RTSWireRefRead(void* input, int32_t kind, int32_t timeout, int32_t waitForUpdated, DiagramSWParamBlock* pb);
MgErr RTSWireRefWrite(void* input, int32_t kind, int32_t timeout, DiagramSWParamBlock* pb);

}  // extern "C"
