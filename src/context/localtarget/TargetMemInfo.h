// The memory figures of the target as hosts and clients read them: signed
// 32-bit byte counts (a larger machine reads as the largest).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

struct TargetMemInfo {
    int32_t total;       // allocated and free
    int32_t available;   // free
    int32_t contiguous;  // the largest free block
};

// 1 for a null record; else the heap check's answer, with the figures of
// the system memory partition.
MgErr GetTargetMemInfo(TargetMemInfo* info);
