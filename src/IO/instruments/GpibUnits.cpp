#include "IO/instruments/GpibUnits.h"

#include <memory>
#include <mutex>

#include "IO/instruments/GpibParse.h"
#include "exec/sync/UnitAccess.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "IO/instruments/GpibUnits";

// gAllGPIBUnitsRights: the table, its records and their closing. Unit
// access runs under it too, so that a close never frees a record in use.
std::mutex s_rights;
bool s_initialised = false;
std::unique_ptr<GpibUnit*[]> gAllGPIBUnits;

GpibUnit* GetUnitLocked(int32_t board) {
    if (board < 0 || board >= kGpibBoardCount)
        return nullptr;
    if (!gAllGPIBUnits)
        gAllGPIBUnits.reset(new (std::nothrow) GpibUnit*[kGpibBoardCount]());
    if (!gAllGPIBUnits)
        return nullptr;
    GpibUnit*& unit = gAllGPIBUnits[board];
    if (!unit) {
        auto made = std::unique_ptr<GpibUnit>(new (std::nothrow) GpibUnit);
        if (!made || !(made->access = NewUnitAccessRec(kGpibUnitRecordSize)))
            return nullptr;
        made->board = board;
        unit = made.release();
    }
    return unit;
}

MgErr CloseDevLocked(GpibUnit* unit, int32_t board, uint16_t address) {
    if (unit->board != board)
        return kGpibCommandErr;
    for (GpibDevice& device : unit->devices)
        if (device.address == address)
            device = GpibDevice{};
    return mgNoErr;
}

MgErr CloseUnitLocked(GpibUnit* unit, int32_t board) {
    if (unit->board != board)
        return kGpibCommandErr;
    unit->devices.clear();
    unit->handle = -1;
    ReleaseUnitWaiters(unit->access);
    DisposeUnitAccessRec(unit->access);
    delete unit;
    gAllGPIBUnits[board] = nullptr;
    return mgNoErr;
}

}  // namespace

extern "C" {

MgErr GPIBUnitAccess(int32_t board, int32_t* result, QElement* element, int32_t fn) {
    int32_t ignored = 0;
    int32_t& out = result ? *result : ignored;
    out = kUnitDone;
    std::lock_guard<std::mutex> const lock(s_rights);
    GpibUnit* const unit = GetUnitLocked(board);
    if (!unit)
        return mFullErr;
    out = UnitAccess(unit->access, element, fn);
    return mgNoErr;
}

MgErr GPIBCloseDevOrUnit(int32_t board, uint16_t address) {
    std::lock_guard<std::mutex> const lock(s_rights);
    GpibUnit* const unit = GetUnitLocked(board);
    if (!unit)
        return kGpibBoardErr;
    return address == kGpibNoAddress ? CloseUnitLocked(unit, board) : CloseDevLocked(unit, board, address);
}

MgErr GPIBInit() {
    std::lock_guard<std::mutex> const lock(s_rights);
    if (s_initialised)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "GPIBInit called twice?";
    s_initialised = true;
    return mgNoErr;
}

MgErr GPIBUninit() {
    MgErr const err = DisposeGPIBUnits();
    std::lock_guard<std::mutex> const lock(s_rights);
    s_initialised = false;
    return err;
}

}  // extern "C"

MgErr DisposeGPIBUnits() {
    std::lock_guard<std::mutex> const lock(s_rights);
    MgErr err = mgNoErr;
    if (gAllGPIBUnits)
        for (int32_t board = 0; board < kGpibBoardCount; ++board)
            if (GpibUnit* const unit = gAllGPIBUnits[board])
                err |= CloseUnitLocked(unit, board);
    gAllGPIBUnits.reset();
    return err;
}
