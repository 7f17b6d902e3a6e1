#include "context/localtarget/TargetMemInfo.h"

#include <algorithm>

#include "manager/memory/MemoryManager.h"

MgErr GetTargetMemInfo(TargetMemInfo* info) {
    if (!info)
        return mgArgErr;
    MemStatsRecord stats{};
    const MgErr err = DSMemStats(&stats);
    const int64_t total = int64_t{stats.totAllocSize} + int64_t{stats.totFreeSize};
    info->total = static_cast<int32_t>(std::min<int64_t>(total, 0x7FFFFFFF));
    info->available = stats.totFreeSize;
    info->contiguous = stats.maxFreeSize;
    return err;
}
