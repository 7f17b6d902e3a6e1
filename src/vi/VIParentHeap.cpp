// The parent of a VI's panel heap, read from the heap's volatile fields.
#include "manager/report/DebugStream.h"
#include "vi/FPHeapRecord.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

// Null covers both a heap without a record and a record without volatile fields, so the callers
// need one test.
HeapVolatileFields* VolatileFieldsOf(UHandle heap) {
    FPHeapRecord const* const record = FPHeapRecordOf(heap);
    return record ? record->volatileFields : nullptr;
}

}  // namespace

// A null result is ambiguous: the stored parent may itself be null, or the fields may be missing.
// Only the second case is reported.
UHandle VirtualInstrument::GetParentHeap() const {
    if (HeapVolatileFields const* fields = VolatileFieldsOf(m_panelHeap))
        return fields->parent.mParentHeap;
    DebugStream("vi/VirtualInstrument", __LINE__, _rcsid_, kDWarnInternal)
        << "Requested parent heap without volatile fields - heap either disposed or uninitialized.";
    return nullptr;
}

// As with the parent heap, 0 may be the stored id or the answer for missing fields; the warning
// tells them apart.
int32_t VirtualInstrument::GetParentObjID() const {
    if (HeapVolatileFields const* fields = VolatileFieldsOf(m_panelHeap))
        return fields->parent.mParentObj;
    DebugStream("vi/VirtualInstrument", __LINE__, _rcsid_, kDWarnInternal)
        << "Requested parent obj ID without volatile fields - heap either disposed or uninitialized.";
    return 0;
}

// Replaces heap and object id together, so a reader does not find a new heap paired with the old
// id once the call is done. Unlike the getters it gives no report when the fields are missing.
void VirtualInstrument::SetHeapParent(UHandle heap, int32_t objID) {
    if (HeapVolatileFields* fields = VolatileFieldsOf(m_panelHeap))
        fields->parent = ParentRec{heap, objID};
}
