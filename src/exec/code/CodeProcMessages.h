// The messages through which the engine calls a data space's code
// procedures for its front-panel data objects (DCOs) and its reset, each
// guarded against unusable code (VI flag 0x10000) and an empty slot.
#pragma once

#include <cstdint>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/code/VICodePtrs.h"
#include "manager/report/MgErr.h"

inline constexpr MgErr kCodeProcUnusable = 2;
inline constexpr MgErr kCodeProcEmpty = 1;

bool CodeUnusable(DSHeader const* ds);

// 0 when the slot can be called: 2 for unusable code, 1 for an empty slot
// (mgArgErr without a header).
template <class Slot>
MgErr CodeProcReady(DataSpace* ds, Slot VICodePtrs::*slot) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return mgArgErr;
    if (CodeUnusable(h))
        return kCodeProcUnusable;
    auto* const table = static_cast<VICodePtrs*>(h->codePtrs);
    return table && table->*slot ? mgNoErr : kCodeProcEmpty;
}

// The slot called with the header and the arguments when it can be, its
// result; else what CodeProcReady answered.
template <class Slot, class... A>
MgErr CallCodeProc(DataSpace* ds, Slot VICodePtrs::*slot, A... args) {
    if (MgErr const err = CodeProcReady(ds, slot))
        return err;
    DSHeader* const h = ds->Header();
    return (static_cast<VICodePtrs*>(h->codePtrs)->*slot)(h, args...);
}

// Slot 8 (ErrorStop): what CodeProcReady answers, else 0 after the call.
MgErr CodeErrorStopMsg(DataSpace* ds, int32_t node, MgErr err, VirtualInstrument* vi);
// Slots 11, 14 and 15.
MgErr CodeDCODfltMsg(DataSpace* ds, int32_t dco, int32_t mode);
MgErr CallDCOCopyToOpProc(DataSpace* ds, int32_t dco, void* value);
MgErr CallDCOCopyFrOpProc(DataSpace* ds, int32_t dco, void* value);
// Slot 3 with the element, then the head of the highlight list cleared;
// unusable code is reported and nothing is called.
void CodeResetMsg(DataSpace* ds, QElement* element);
