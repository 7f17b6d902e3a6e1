#include <vector>

#include "exec/sched/CodeProcBoundary.h"
#include "exec/code/CodeProcMessages.h"
#include "exec/dataspace/CopyRoutines.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecPanelData.h"
#include "exec/code/VICodeProcs.h"
#include "exec/sched/VICodeVIServices.h"

namespace {

constexpr int32_t kModeGiven = 2;
constexpr int32_t kModeTransfer = 3;

MgErr CopyToOp(DSHeader* h, int32_t index, void* given) {
    DCORecord* const record = DCOAt(h, index);
    if (!record)
        return mgArgErr;
    void* const value = given ? given : DCOSlotValue(h, record);
    int32_t mode = given ? kModeGiven : (DCOByte(record, kDCOByteTransfer) ? kModeTransfer : 0);
    if (!record->refreshOnResume && DCOWord(record, kDCOWordFrOpCode))
        mode = kModeGiven;
    if (uintptr_t const code = DSCodeAt(h, DCOWord(record, kDCOWordToOpCode)); code && value != DCOHome(h, record))
        reinterpret_cast<DCOToOpCode>(code)(h, value, given);
    return WriteDCOTransferData(h, index, value, mode, nullptr, nullptr);
}

MgErr CopyFrOp(DSHeader* h, int32_t index, void* given) {
    DCORecord* const record = DCOAt(h, index);
    if (!record)
        return mgArgErr;
    if (!given && record->terminal >= 0 && !record->refreshOnResume && !DCOByte(record, kDCOByteKeepSlot))
        if (void** const slot = DCOSlot(h, record))
            *slot = DCOSlotHome(h, record);
    void* const value = given ? given : DCOSlotValue(h, record);
    MgErr const err = ReadDCOTransferData(h, index, value, given ? kModeGiven : 0, nullptr, nullptr);
    uintptr_t const code = given ? 0 : DSCodeAt(h, DCOWord(record, kDCOWordFrOpCode));
    return code ? reinterpret_cast<DCOFrOpCode>(code)(h, value) : err;
}

// Copies the default into the value at the offset of every data space of
// the VI, from its main data space along the chain.
MgErr SpreadDefault(DSHeader* h, DCORecord* record, bool slotToo) {
    void* const source = DCODefault(h, record);
    if (!source)
        return mgArgErr;
    DataSpace* first = VICodeMainDataSpace(DataSpaceOf(h)->VI());
    if (!first)
        first = DataSpaceOf(h);
    std::vector<DataSpace*> seen;
    for (DataSpace* ds = first; ds && ds->Header(); ds = static_cast<DataSpace*>(ds->Header()->nextDataSpace)) {
        for (DataSpace* s : seen)
            if (s == ds)
                return mgNoErr;
        seen.push_back(ds);
        DSHeader* const target = ds->Header();
        void* const targets[2] = {
            DSAddress(target, int64_t{record->valueOffset} + record->eltOffset, 1),
            slotToo ? DSAddress(target, int64_t{record->valueOffset} + 4 * int64_t{record->eltOffset}, 1) : nullptr};
        for (void* to : targets)
            if (to && to != source)
                if (MgErr const err = CopyDCOValue(h, record, source, to))
                    return err;
    }
    return mgNoErr;
}

MgErr Dflt(DSHeader* h, int32_t index, int32_t mode) {
    DCORecord* const record = DCOAt(h, index);
    if (!record)
        return mgArgErr;
    if (!mode)
        return CallDCOCopyToOpProc(DataSpaceOf(h), index, DCOHome(h, record));
    return SpreadDefault(h, record, h->lockWordOption && DCOByte(record, kDCOByteSlotCopy));
}

}  // namespace

extern "C" {

MgErr NormalVIDCODfltProc(DSHeader* ds, int32_t dco, int32_t mode) {
    return CodeProcBoundary("NormalVIDCODfltProc", bogusError,
                            [&]() -> MgErr { return ds ? Dflt(ds, dco, mode) : mgArgErr; });
}

MgErr NormalVISetAllDfltsProc(DSHeader* ds, int32_t mode) {
    return CodeProcBoundary("NormalVISetAllDfltsProc", bogusError, [&]() -> MgErr {
        if (!ds)
            return mgArgErr;
        MgErr first = mgNoErr;
        for (int32_t i = 0, n = DCOCount(ds); i < n; ++i)
            if (MgErr const err = CodeDCODfltMsg(DataSpaceOf(ds), i, mode); err && !first)
                first = err;
        return first;
    });
}

MgErr NormalVIDCOCopyToOpProc(DSHeader* ds, int32_t dco, void* value) {
    return CodeProcBoundary("NormalVIDCOCopyToOpProc", bogusError,
                            [&]() -> MgErr { return ds ? CopyToOp(ds, dco, value) : mgArgErr; });
}

MgErr NormalVIDCOCopyFrOpProc(DSHeader* ds, int32_t dco, void* value) {
    return CodeProcBoundary("NormalVIDCOCopyFrOpProc", bogusError,
                            [&]() -> MgErr { return ds ? CopyFrOp(ds, dco, value) : mgArgErr; });
}

}  // extern "C"
