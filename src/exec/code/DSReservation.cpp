#include "exec/code/DSReservation.h"

#include "context/app/ZBContext.h"
#include "exec/code/CodeMessages.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/sched/ExecRunServices.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/dataspace/PanelFlags.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/DSReservation";
// Flag word 1 bits of a clone that needs its instances.
constexpr uint32_t kNeedsCloneInstances = 0x500;
constexpr uint32_t kFilterKey = 0xAAAAAAAA;
constexpr uint8_t kFilterOption = 0x1;

bool Reservable(int16_t type) {
    return type == 2 || type == kPxCallerVIType || (type >= 10 && type <= 13);
}

bool IsClone(VirtualInstrument const* vi) {
    return (ExecVIFlags3(vi) & kVIFlag3Clone) != 0;
}

// A pair of pointer-sized words of the call-offset entry, the first a sub
// data space.
struct SubDSPair {
    DataSpace* ds;
    uintptr_t other;
};

template <class Fn>
void ForEachSubDataSpace(DataSpace* ds, Fn fn) {
    DSInfo const* const info = DSInfoPtr(ds);
    if (!info || info->subDSPairs <= 0 || info->callOffsetOffset <= 0)
        return;
    int64_t const size = int64_t{info->subDSPairs} * static_cast<int64_t>(sizeof(SubDSPair));
    if (size > INT32_MAX || !DSOffsetInRange(ds, info->callOffsetOffset, static_cast<int32_t>(size)))
        return;
    auto const* const pairs = reinterpret_cast<SubDSPair const*>(ds->Data() + info->callOffsetOffset);
    for (int32_t i = 0; i < info->subDSPairs; ++i)
        if (pairs[i].ds)
            fn(pairs[i].ds);
}

void MakeCloneInstances(DataSpace* ds, VirtualInstrument* vi) {
    if (!(ExecVIFlags(vi) & kNeedsCloneInstances) || AskRunHook(gExecRunHooks.hasCloneInstances, true, vi))
        return;
    void* const panel = AskRunHook(gExecRunHooks.createCloneInstances, static_cast<void*>(nullptr), vi);
    if (!panel)
        return;
    DSAttachFrontPanel(ds, panel, 0, 1);
    CallRunHook(gExecRunHooks.prepareFrontPanel, ds, panel);
}

// The steps of a first reservation or a last release.
void ReservationSteps(DataSpace* ds, VirtualInstrument* vi, int32_t reserve) {
    DSHeader* const h = ds->Header();
    if (reserve && IsClone(vi))
        MakeCloneInstances(ds, vi);
    CodeReserveMsg(ds);
    if (reserve && h->paramTable) {
        ZBContext* const context = ExecVIContext(vi);
        h->filterKey = context && (context->OptionByte() & kFilterOption) ? kFilterKey : 0;
    }
    if (ExecVIType(vi) == kPxCallerVIType) {
        DSReserveUnreserve(static_cast<DataSpace*>(h->linkedDataSpace), reserve);
        return;
    }
    if (IsClone(vi) && !h->topElement.mark) {
        VirtualInstrument* const source = ExecVICloneSource(vi);
        if (reserve)
            ReserveVITree(source, 0);
        else
            UnreserveVITree(source, 0);
    }
    ForEachSubDataSpace(ds, [reserve](DataSpace* sub) { DSReserveUnreserve(sub, reserve); });
}

}  // namespace

void DSReserveUnreserve(DataSpace* ds, int32_t reserve) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    VirtualInstrument* const vi = ds ? ds->VI() : nullptr;
    if (!h || !Reservable(ExecVIType(vi)))
        return;
    if (reserve) {
        if (h->reservationCount++ != 0)
            return;
    } else {
        if (h->reservationCount <= 0) {
            // Nothing was reserved: running the release steps again would
            // release the tree below a second time.
            DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal)
                << "unexpected val in DSReserveUnreserve, val:" << h->reservationCount << ", in "
                << DbgFmtPStr(ExecVIName(vi));
            h->reservationCount = 0;
            return;
        }
        if (--h->reservationCount != 0)
            return;
    }
    ReservationSteps(ds, vi, reserve);
}

void ReserveVITree(VirtualInstrument* vi, int32_t flag) {
    if (!vi || AskRunHook(gExecRunHooks.reserveVI, int32_t{0}, vi, flag) != 1)
        return;
    for (VirtualInstrument* const callee : ExecVICallees(vi))
        ReserveVITree(callee, flag);
}

void UnreserveVITree(VirtualInstrument* vi, int32_t flag) {
    if (!vi || AskRunHook(gExecRunHooks.unreserveVI, int32_t{-1}, vi) != 0)
        return;
    for (VirtualInstrument* const callee : ExecVICallees(vi))
        UnreserveVITree(callee, flag);
}

void UnreserveAfterRun(DataSpace* ds) {
    VirtualInstrument* const vi = ds ? ds->VI() : nullptr;
    if (!vi)
        return;
    if (void* const record = CloneRecordOf(ds)) {
        CallRunHook(gExecRunHooks.updateDCOTypesFromDS, ds);
        if (auto const mark = gExecCommandHooks.setCloneRunsTopLevel.load())
            mark(record, false);
        CallRunHook(gExecRunHooks.notifyVIState, vi);
        return;
    }
    DSReserveUnreserve(ds, 0);
    CallRunHook(gExecRunHooks.recomputeVIState, vi);
    for (VirtualInstrument* const callee : ExecVICallees(vi))
        UnreserveVITree(callee, 0);
    if (IsClone(vi))
        UnreserveVITree(ExecVICloneSource(vi), 0);
    CallRunHook(gExecRunHooks.updateCallersAtRunEnd, vi);
}
