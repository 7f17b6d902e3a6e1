// A reserved VI called on the calling thread with the inputs its caller
// wrote into the reference's parameter table.
#include <optional>

#include "context/app/AppRefCore.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/entry/VIEntryPoint.h"
#include "manager/app/WindowManager.h"
#include "server/cintf/CIntMessage.h"
#include "server/cintf/ProxyRootLoop.h"
#include "server/cintf/ZBCInterface.h"
#include "server/vis/refs/ProxyCallerAsyncRef.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefReservation.h"

namespace {

constexpr MgErr kAbortedErr = 1039;

// Flags of a call and the table flags they add.
constexpr int kGoesBack = 0x1, kGoesBackWhole = 0x2, kFlag4 = 0x4, kFlag8 = 0x8, kNoKeep = 0x10,
              kRunCleanups = 0x20, kRootLoop = 0x40;

uint32_t TableFlags(int flags) {
    uint32_t words = kParamCopyValues;
    if (flags & kGoesBack)
        words |= 0x80000000u;
    if ((flags & kGoesBack) && (flags & kGoesBackWhole))
        words |= 0x00400000u;
    if (flags & kFlag4)
        words |= 0x20000000u;
    if (flags & kFlag8)
        words |= 0x10000000u | 0x80000000u;
    return words;
}

// The reference's proxy call data space, the reference held for the call
// (released by VIRefFinishNativeCall); its error otherwise.
MgErr HoldForCall(uint32_t cookie, DataSpace** ds) {
    ThMutexLock lock(gVIRefMutex);
    VIRef* const ref = ResolveVIRef(cookie);
    if (!ref || (ref->flags & kViroMarked))
        return kViroBadRefErr;
    if (!ref->owner || !ref->owner->IsThisApp())
        return mgArgErr;
    if (ref->reservation != 2)
        return kViroNotReservedErr;
    if ((ref->flags & kViroOpenNativeCalls) || !ref->proxyCallerDS)
        return mgArgErr;
    *ds = ref->proxyCallerDS;
    ++ref->callCount;
    return mgNoErr;
}

}  // namespace

extern "C" MgErr ZBCallEx(VIReference_t* viRef, int flags, void* ec, unsigned char* errText) {
    uint32_t const cookie = RefCookie(viRef);
    DataSpace* ds = nullptr;
    MgErr err = HoldForCall(cookie, &ds);
    if (!err) {
        DSHeader* const h = ds->Header();
        if (auto* const table = static_cast<ParamTable*>(h->paramTable))
            table->flags = TableFlags(flags);
        ProxyCallerAsyncRef* const async = PxCallerAsyncRefOf(ds);
        if (async)
            async->lastEnd.store(kNNIdle);
        std::optional<ProxyRootLoop> loop;
        if (CurrentECIsUISystem() && ((flags & kRootLoop) || WIsAtRootLevel()))
            loop.emplace(!(flags & kRootLoop));
        err = ExecEntryPointCall(h, static_cast<ExecContext*>(ec), (flags & kNoKeep) ? 0 : 1);
        loop.reset();
        if (!err && async && async->lastEnd.load() == kVIRefDoneReset)
            err = kAbortedErr;
        if (flags & kRunCleanups)
            RunCleanupProcsForDS(ds);
        VIRefFinishNativeCall(cookie);
    }
    unsigned char message[kCIntMessageSize] = {};
    CIntFinishMessage(err, message, errText);
    return err;
}
