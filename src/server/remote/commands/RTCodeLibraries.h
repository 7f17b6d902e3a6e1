// Code-interface libraries the host downloads (kOpDownLoadZBSB) and the
// host's test of which shared libraries the target can load
// (kOpTestDLLLoadable).
#pragma once

#include <cstdint>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class RTProtocol;

// The tail of kOpDownLoadZBSB: the host channel, the form (nonzero: a
// resource-file image), the library's name (a Pascal string at 8), the
// code's length at 268, the code block's length prefix at 272 and the code
// from 276.
struct RTZBSBTail {
    uint32_t hostChannel = 0;
    bool resourceForm = false;
    unsigned char name[256] = {};
    uint8_t const* code = nullptr;
    int32_t codeSize = 0;
};
inline constexpr int32_t kRTZBSBCodeOffset = 276;

// Reads the tail: 0, or 1 when it does not hold the fixed part or its
// form's length runs past the tail (the host channel is still read when
// there).
MgErr RTReadZBSBTail(uint8_t const* tail, int32_t tailSz, RTZBSBTail* out);

// The answer of the last loadability test for kOpTestDLLLoadableAck: i32 N,
// then N words (1 loaded, 0 not), taken over by the caller; null when none
// is pending.
UHandle RTTakeLoadabilityResult(RTProtocol* protocol);

// The engine's start-up: the packet builder's loadability answer.
void InstallCodeLibraryServices();
