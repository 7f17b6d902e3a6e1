#include "server/vis/refs/VIRefReservation.h"

#include <new>

#include "context/app/ZBContext.h"
#include "exec/code/DSReservation.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/CodeInitCodePtrs.h"
#include "exec/kernel/ExecContextCommands.h"
#include "exec/sched/VIExecState.h"
#include "linker/linkclass/ParallelDataSpaces.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "server/vis/refs/ProxyCallerAsyncRef.h"
#include "server/vis/refs/PxCaller.h"
#include "server/vis/refs/VIRef.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/appserver";
constexpr uint32_t kReentrantFlags = 0x1000020;
constexpr uint32_t kViFlags2Reserved = 0x400;
constexpr MgErr kNotCallableErr = 1035;
constexpr MgErr kEditReservedErr = 1030;
constexpr MgErr kVIStateErr = 1000;
constexpr MgErr kLibraryRefusedErr = 1390;
constexpr MgErr kVIBadErr = 1003;
constexpr MgErr kMissingErr = 42;
constexpr int32_t kAborted = 1;
constexpr unsigned char kCloneName[] = "\x08" "viServer";

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kSource, line, _rcsid_, level);
}

bool Callable(int16_t type) {
    return type == 2 || type == 10 || type == 11 || type == 12 || type == 13;
}

void* CookieWord(VIReference_t cookie) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(cookie));
}

void SetReservation(VIRef* ref, int32_t state) {
    ThMutexLock lock(gVIRefMutex);
    ref->reservation = state;
}

// Other references naming the removed data space call into the VI's own.
void RepairOtherRefs(VIRef* ref, DataSpace* removed) {
    bool fixed = false;
    for (VIRef* other : VIRefsOf(ref->vi))
        if (other != ref && other->targetDS == removed) {
            other->targetDS = ref->vi->GetDataBlock();
            fixed = true;
        }
    if (fixed)
        Report(__LINE__, kDWarn) << "Had to Fix VIRef target.ds, this should not be necessary";
}

MgErr CheckReservable(VIRef* ref) {
    VirtualInstrument* const vi = ref->vi;
    if (!Callable(vi->GetVIType()))
        return kNotCallableErr;
    for (VIRef const* other : VIRefsOf(vi))
        if (other != ref && other->reservation == 1)
            return kEditReservedErr;
    if (vi->GetVIInstrState() & kInstrStateNoRun)
        return kVIStateErr;
    if (ref->flags & kViroNoLibraryAccess)
        return kLibraryRefusedErr;
    uint32_t const state = VIExecStateOf(vi);
    if (state == kExecStateBad)
        return kVIBadErr;
    if (state == 2 && !IsReentrantVI(vi))
        return kVIStateErr;
    return mgNoErr;
}

MgErr ReserveNative(VIRef* ref) {
    VirtualInstrument* const vi = ref->vi;
    DataSpace* target = vi->GetDataBlock();
    if (IsReentrantVI(vi)) {
        LinkIdentity const id(kCloneName, vi->GetContext(), nullptr, LinkIdentity::kArchiveUnknown);
        target = NewParallelDS(vi, nullptr, const_cast<LinkIdentity*>(&id), static_cast<int32_t>(ref->cookie),
                               CookieWord(ref->cookie));
        if (!target)
            return mFullErr;
        if (VirtualInstrument* const clone = target->VI())
            clone->SetVIFlags2(clone->GetVIFlags2() | kViFlags2Reserved);
    }
    if (!target)
        return kMissingErr;
    ref->targetDS = target;
    DSReserveUnreserve(target, 1);
    return mgNoErr;
}

void UnreserveProxy(VIRef* ref);

MgErr ReserveProxy(VIRef* ref) {
    VirtualInstrument* px = nullptr;
    DataSpace* pxDS = nullptr;
    if (MgErr const err = NewPxCallerClient(ref->vi, &px, &pxDS, ref->cookie))
        return err;
    auto* const async = new (std::nothrow) ProxyCallerAsyncRef(ref->owner, ref->cookie);
    if (!async) {
        DisposePxCallerClient(px, pxDS);
        return mFullErr;
    }
    SetPxCallerAsyncRef(pxDS, async);
    ref->proxyCaller = px;
    ref->proxyCallerDS = pxDS;
    ref->targetDS = ref->vi->GetDataBlock();
    DSReserveUnreserve(pxDS, 1);
    if (!pxDS->Header()->paramTable)
        InitVICodePtrs(pxDS);
    MgErr const err = async->KeepVirginTable(static_cast<ParamTable const*>(pxDS->Header()->paramTable),
                                             ConnectorPane(ref->vi->GetConPaneTD()).Count());
    // The record is not marked reserved: nothing else would undo this.
    if (err)
        UnreserveProxy(ref);
    return err;
}

MgErr ReserveForCalls(VIRef* ref) {
    if (MgErr const err = CheckReservable(ref))
        return err;
    MgErr const err = (ref->flags & kViroOpenNativeCalls) ? ReserveNative(ref) : ReserveProxy(ref);
    if (err)
        return err;
    ref->flags |= kViroReservedForCalls;
    ref->vi->SetVIFlags2(ref->vi->GetVIFlags2() | kViFlags2Reserved);
    ReserveVITree(ref->vi, 0);
    return mgNoErr;
}

void ResetIfRunning(VIRef* ref, DataSpace* ds) {
    if (!(ref->flags & kViroRunning) || !ds)
        return;
    ExecReset(ds, kAborted);
    ref->flags &= ~kViroResetOnUnreserve;
}

void UnreserveNative(VIRef* ref) {
    VirtualInstrument* const vi = ref->vi;
    DataSpace* const target = ref->targetDS;
    VirtualInstrument* const clone = target && target != vi->GetDataBlock() ? target->VI() : nullptr;
    if (!clone || !clone->IsClone()) {
        DSReserveUnreserve(target, 0);
        return;
    }
    ResetIfRunning(ref, target);
    clone->SetVIFlags2(clone->GetVIFlags2() & ~kViFlags2Reserved);
    DSReserveUnreserve(target, 0);
    DisposeParallelDS(target, nullptr);
    ref->targetDS = vi->GetDataBlock();
    RepairOtherRefs(ref, target);
}

void UnreserveProxy(VIRef* ref) {
    DataSpace* const pxDS = ref->proxyCallerDS;
    auto* const px = static_cast<VirtualInstrument*>(ref->proxyCaller);
    if (ProxyCallerAsyncRef* const async = PxCallerAsyncRefOf(pxDS)) {
        async->UserCancel();
        SetPxCallerAsyncRef(pxDS, nullptr);
        if (async->notifying)
            async->orphaned = true;
        else
            delete async;
    }
    ResetIfRunning(ref, ref->vi->GetDataBlock());
    if (pxDS) {
        DSReserveUnreserve(pxDS, 0);
        RunCleanupProcsForVIIdle(pxDS);
    }
    DisposePxCallerClient(px, pxDS);
    ref->proxyCaller = nullptr;
    ref->proxyCallerDS = nullptr;
}

MgErr Unreserve(VIRef* ref) {
    switch (ref->reservation) {
    case 1:
        SetReservation(ref, 0);
        return mgNoErr;
    case 0:
        if (ref->flags & kViroResetOnUnreserve) {
            if (DataSpace* const ds = VIRefCallDS(ref))
                ExecReset(ds, 0);
            ref->flags &= ~kViroResetOnUnreserve;
        }
        return mgNoErr;
    case 2: {
        bool setUp = false;
        {
            ThMutexLock lock(gVIRefMutex);
            if (ref->callCount > 0)
                return kViroNotReservedErr;
            ref->reservation = 0;
            setUp = (ref->flags & kViroReservedForCalls) != 0;
            ref->flags &= ~kViroReservedForCalls;
        }
        // A record marked reserved without the set-up has nothing to undo.
        if (!setUp)
            return mgNoErr;
        if (ref->flags & kViroOpenNativeCalls)
            UnreserveNative(ref);
        else
            UnreserveProxy(ref);
        UnreserveVITree(ref->vi, 0);
        bool held = false;
        for (VIRef const* other : VIRefsOf(ref->vi))
            held = held || (other->flags & kViroReservedForCalls);
        if (!held)
            ref->vi->SetVIFlags2(ref->vi->GetVIFlags2() & ~kViFlags2Reserved);
        return mgNoErr;
    }
    default:
        Report(__LINE__, kDWarn) << "bogus reservation state";
        return mgArgErr;
    }
}

// The record of a reference a local application owns that is reserved for
// proxy calls; the first failing check's error otherwise.
MgErr ProxyReserved(VIReference_t cookie, VIRef** out, bool checkRemote) {
    VIRef* const ref = ResolveVIRef(cookie);
    if (!ref || (ref->flags & kViroMarked))
        return kViroBadRefErr;
    if (!ref->owner || !ref->owner->IsThisApp())
        return mgArgErr;
    if (checkRemote && ref->owner->GetContext() && ref->owner->GetContext()->IsRemoteExecution())
        return kViroRemoteExecErr;
    if (ref->reservation != 2)
        return kViroNotReservedErr;
    if (ref->flags & kViroOpenNativeCalls)
        return mgArgErr;
    *out = ref;
    return mgNoErr;
}

}  // namespace

bool IsReentrantVI(VirtualInstrument const* vi) {
    return vi && (vi->GetVIFlags() & kReentrantFlags) != 0;
}

MgErr ViroSetRefReservation(VIRef* ref, int32_t state) {
    if (!ref)
        return kViroBadRefErr;
    if (ref->reservation == state)
        return mgNoErr;
    if (MgErr const err = Unreserve(ref))
        return err;
    switch (state) {
    case 0:
        return mgNoErr;
    case 1:
        return kViroNotReservedErr;
    case 2:
        if (MgErr const err = ReserveForCalls(ref))
            return err;
        SetReservation(ref, 2);
        return mgNoErr;
    default:
        Report(__LINE__, kDWarn) << "ViroSetRefReservation : bogus res";
        return mgArgErr;
    }
}

MgErr VIRefGetVIParamTable(VIReference_t cookie, void** table, DSHeader** ds, int32_t noStart) {
    VIRef* ref = nullptr;
    if (MgErr const err = ProxyReserved(cookie, &ref, false))
        return err;
    if (!noStart) {
        if (!ref->proxyCaller || !ref->proxyCallerDS) {
            Report(__LINE__, kDWarn) << "VIRefGetVIParamTable: pxCaller not set up";
            return kMissingErr;
        }
        ProxyCallerAsyncRef* const async = PxCallerAsyncRefOf(ref->proxyCallerDS);
        if (!async) {
            Report(__LINE__, kDWarn) << "Async Ref was NULL";
            return kMissingErr;
        }
        // A running call's inputs stay as they are.
        if (async->stag == kNNRunning)
            return kVIStateErr;
        async->SetState(kNNIdle, 0, nullptr);
    }
    DSHeader* const header = ref->proxyCallerDS ? ref->proxyCallerDS->Header() : nullptr;
    if (!header)
        return kMissingErr;
    if (ds)
        *ds = header;
    if (table)
        *table = header->paramTable;
    return mgNoErr;
}

MgErr VIRefStartProxyCall(VIReference_t cookie, ProxyCallerAsyncRef** out) {
    if (out)
        *out = nullptr;
    VIRef* ref = nullptr;
    if (MgErr const err = ProxyReserved(cookie, &ref, true))
        return err;
    ProxyCallerAsyncRef* const async = PxCallerAsyncRefOf(ref->proxyCallerDS);
    if (!async)
        return kMissingErr;
    if (MgErr const err = async->SetState(kNNRunning, 0, nullptr))
        return err;
    if (out)
        *out = async;
    return mgNoErr;
}
