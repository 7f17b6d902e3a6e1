#include "exec/code/ConditionalIndicators.h"

#include "exec/code/CodeProcMessages.h"
#include "exec/dataspace/CopyRoutines.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/code/VIRunSteps.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint8_t kRefreshAll = 0x04;

// Reads the object's value back when one waits, and marks the DCO updated.
MgErr ReadBack(DSHeader* h, int32_t index) {
    DCORecord const* const record = DCOAt(h, index);
    uint8_t* const datum = record ? DCODatum(h, record) : nullptr;
    if (!datum || !datum[kDatumPending])
        return mgNoErr;
    MgErr const err = CallDCOCopyFrOpProc(DataSpaceOf(h), index, nullptr);
    datum[kDatumUpdated] = 1;
    return err;
}

MgErr ReadBackAll(DSHeader* h, int32_t* failed) {
    if (h->panelService & kRefreshAll) {
        h->panelService = static_cast<uint8_t>(h->panelService & ~kRefreshAll);
        for (int32_t i = 0, n = DCOCount(h); i < n; ++i)
            if (DCOAt(h, i)->refreshOnResume)
                if (MgErr const err = ReadBack(h, *failed = i))
                    return err;
        return mgNoErr;
    }
    DCOList const list4 = DSDCOList(h, 4);
    for (int32_t k = 0, n = DSList4Conditional(h); k < n; ++k) {
        if (!list4.Conditional(k)) {
            DebugStream("exec/ConditionalIndicators", __LINE__, _rcsid_, kDWarn)
                << "why non conditional indicator in this list!!";
            continue;
        }
        if (MgErr const err = ReadBack(h, *failed = list4.Index(k)))
            return err;
    }
    return mgNoErr;
}

// List 3: each updated value moved from its slot home, and to its object
// for a conditional indicator or a run started from the top.
MgErr MoveUpdated(DSHeader* h, int32_t* failed) {
    DCOList const list3 = DSDCOList(h, 3);
    for (int32_t k = 0; k < list3.count; ++k) {
        int32_t const index = *failed = list3.Index(k);
        DCORecord* const record = DCOAt(h, index);
        uint8_t const* const datum = record ? DCODatum(h, record) : nullptr;
        if (!datum || !datum[kDatumUpdated])
            continue;
        void** const slot = DCOSlot(h, record);
        void* const home = DCOHome(h, record);
        if (slot && *slot && home && *slot != home)
            if (MgErr const err = CopyDCOValue(h, record, *slot, home))
                return err;
        if (list3.Conditional(k) || (!h->lockWordOption && h->startedFromTop))
            if (MgErr const err = CallDCOCopyToOpProc(DataSpaceOf(h), index, nullptr))
                return err;
    }
    return mgNoErr;
}

}  // namespace

MgErr RefreshConditionalIndicators(DSHeader* ds) {
    int32_t failed = 0;
    MgErr err = ReadBackAll(ds, &failed);
    if (!err)
        err = MoveUpdated(ds, &failed);
    if (err)
        StopAtDCO(ds, failed, err);
    return err;
}
