#include "IO/instruments/GpibUnits.h"

#include <mutex>

#include "exec/sync/UnitAccess.h"

namespace {

std::mutex s_boardsMutex;
UnitAccessRec* s_boards[kGpibBoardCount] = {};

}  // namespace

MgErr GPIBUnitAccess(int32_t board, int32_t* result, QElement* element, int32_t fn) {
    int32_t ignored = 0;
    int32_t& out = result ? *result : ignored;
    out = kUnitDone;
    if (board < 0 || board >= kGpibBoardCount)
        return mgArgErr;
    UnitAccessRec* unit = nullptr;
    {
        std::lock_guard<std::mutex> const lock(s_boardsMutex);
        if (!s_boards[board])
            s_boards[board] = NewUnitAccessRec(kGpibUnitRecordSize);
        unit = s_boards[board];
    }
    if (!unit)
        return mFullErr;
    out = UnitAccess(unit, element, fn);
    return mgNoErr;
}

void DisposeGPIBUnits() {
    std::lock_guard<std::mutex> const lock(s_boardsMutex);
    for (UnitAccessRec*& unit : s_boards) {
        if (unit)
            DisposeUnitAccessRec(unit);
        unit = nullptr;
    }
}
