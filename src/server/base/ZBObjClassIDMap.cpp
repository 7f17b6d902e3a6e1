/*
 * Keeps one heap array that turns a sparse class id into a table row with a single index. The
 * build reads the built-in type of each row, so those types must be in place first; the type table
 * receives the build and dispose functions as callbacks. Lookups before the build or after the
 * disposal answer -1.
 */
#include "server/base/ZBObjClassIDMap.h"

#include <new>

#include "manager/report/DebugStream.h"
#include "server/base/ZBObjRecords.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kSlotCount = 247;
constexpr int32_t kLowIdEnd = 125;  // ids 0..124 use their own slot
constexpr int32_t kHighIdStart = 16384;
// 16384 - 16259 = 125, the first slot after the low ids; the last high id with a slot is 16505, in
// slot 246.
constexpr int32_t kHighIdShift = 16259;

int32_t* s_map = nullptr;

// The slot of the id; -1 for an id outside both ranges.
int32_t SlotOf(int32_t classId) {
    if (classId >= 0 && classId < kLowIdEnd)
        return classId;
    if (classId >= kHighIdStart && classId - kHighIdShift < kSlotCount)
        return classId - kHighIdShift;
    return -1;
}

}  // namespace

MgErr BuildClassIDToObjTableIdx() {
    DisposeClassIDToObjTableIdx();
    // The trailing () zeroes the slots, so an unclaimed id reads as row 0.
    s_map = new (std::nothrow) int32_t[kSlotCount]();
    if (!s_map)
        return mFullErr;
    s_map[0] = -1;
    for (int32_t i = 0; i < gNumZBObjs; ++i) {
        TDRZBObjRefnum const ref(GetBuiltInTD(gZBObjs[i].tdEntry).GetTDImpPtr(), 1);
        if (ref.IsEmpty()) {
            DebugStream("server/ZBObjClassIDMap", __LINE__, _rcsid_, kDWarn)
                << "GetObjInfoTableIdx : TDR in gNewTDTable referenced from gZBObjs is NULL";
            continue;
        }
        // Slot 0 is left out as well, so that the -1 stored for class 0 survives.
        int32_t const slot = SlotOf(ref.GetClassId());
        if (slot > 0)
            s_map[slot] = i;
    }
    return mgNoErr;
}

MgErr InitClassIDToObjTableIdx() {
    return BuildClassIDToObjTableIdx();
}

void DisposeClassIDToObjTableIdx() {
    delete[] s_map;
    s_map = nullptr;
}

int32_t ClassIDToObjTableIdx(int32_t classId) {
    if (!s_map || classId == 0)
        return -1;
    int32_t const slot = SlotOf(classId);
    return slot < 0 ? 0 : s_map[slot];
}

void InstallClassIDMapServices() {
    SetTDTableClassIDMap(BuildClassIDToObjTableIdx, DisposeClassIDToObjTableIdx);
}
