/*
 * Builds and queries a flat array that turns an object class id into a record index. Building
 * walks the object records, reads each class id from the record's built-in type entry and stores
 * the record's index in that id's slot. Lookups reduce the id through the same SlotOf, so both
 * sides always agree on the slot.
 */
#include "server/ZBObjClassIDMap.h"

#include <new>

#include "manager/report/DebugStream.h"
#include "server/ZBObjRecords.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kSlotCount = 247;
constexpr uint32_t kHighIdStart = 16384;
constexpr uint32_t kHighIdShift = 16259;

int32_t* s_map = nullptr;

// Folds the high ids down: 16384 becomes slot 125 and 16505 becomes 246, the last one. The signed
// 64-bit result keeps very large ids positive, so the bound checks turn them away.
int64_t SlotOf(uint32_t classId) {
    return classId >= kHighIdStart ? int64_t{classId} - kHighIdShift : int64_t{classId};
}

}  // namespace

MgErr InitClassIDToObjTableIdx() {
    DisposeClassIDToObjTableIdx();
    s_map = new (std::nothrow) int32_t[kSlotCount]();
    if (!s_map)
        return mFullErr;
    s_map[0] = -1;
    // Tracked apart from the map because 0 is both a valid record index and the content of an
    // unfilled slot.
    bool filled[kSlotCount] = {};
    ZBObjRecord const* const records = GetZBObjRecords();
    for (int32_t i = 0; i < kZBObjRecordCount; ++i) {
        TDRZBObjRefnum const ref(GetBuiltInTD(records[i].tdEntry).GetTDImpPtr(), 1);
        if (ref.IsEmpty()) {
            DebugStream("server/ZBObjClassIDMap", __LINE__, _rcsid_, kDWarn)
                << "GetObjInfoTableIdx : TDR in gNewTDTable referenced from gZBObjs is NULL";
            continue;
        }
        int64_t const slot = SlotOf(ref.GetClassId());
        if (slot < 0 || slot >= kSlotCount)
            continue;
        // Two records meet here when they name the same class, or when a low and a high id reduce
        // alike, as 125 and 16384 do.
        if (filled[slot]) {
            DebugStream("server/ZBObjClassIDMap", __LINE__, _rcsid_, kDWarnInternal)
                << "InitClassIDToObjTableIdx: class " << ref.GetClassId() << " of record " << i
                << " already has record " << s_map[slot];
            continue;
        }
        filled[slot] = true;
        s_map[slot] = i;
    }
    return mgNoErr;
}

void DisposeClassIDToObjTableIdx() {
    delete[] s_map;
    s_map = nullptr;
}

int32_t GetObjTableIdxOfClassID(uint32_t classId) {
    int64_t const slot = SlotOf(classId);
    if (!s_map || slot < 0 || slot >= kSlotCount)
        return -1;
    return s_map[slot];
}

void InstallClassIDMapServices() {
    SetTDTableClassIDMap(InitClassIDToObjTableIdx, DisposeClassIDToObjTableIdx);
}
