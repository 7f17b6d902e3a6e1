#include "server/vis/refs/ProxyCallerAsyncRef.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/ExecContextCommands.h"
#include "manager/report/DebugStream.h"
#include "server/base/ServerLog.h"
#include "server/vis/refs/AppRefs.h"
#include "server/vis/refs/VIRef.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/appserver";
constexpr MgErr kNotIdleErr = 1000;
constexpr int32_t kAborted = 1;

uint8_t* Entries(ParamTable const* table) {
    return reinterpret_cast<uint8_t*>(const_cast<ParamTable*>(table)) + offsetof(ParamTable, terminal);
}

}  // namespace

ProxyCallerAsyncRef::ProxyCallerAsyncRef(AppRefCore* owner_, VIReference_t ref) : AsyncRef(owner_), vRef(ref) {
    record.owner = this;
}

DataSpace* ProxyCallerAsyncRef::CallDS() const {
    VIRef const* const ref = ResolveVIRef(vRef);
    return ref ? ref->proxyCallerDS : nullptr;
}

MgErr ProxyCallerAsyncRef::KeepVirginTable(ParamTable const* table, int32_t entries) {
    virg.clear();
    if (!table || entries <= 0)
        return mgNoErr;
    size_t const size = static_cast<size_t>(entries) * sizeof(ParamTableTerminal);
    try {
        virg.assign(Entries(table), Entries(table) + size);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

MgErr ProxyCallerAsyncRef::SetState(int32_t state, int32_t err, void* reply_) {
    error = err;
    reply = reply_;
    VIRef* const ref = ResolveVIRef(vRef);
    DataSpace* const ds = ref ? ref->proxyCallerDS : nullptr;
    switch (state) {
    case kNNRunning: {
        if (!ref)
            return mgNoErr;
        if (stag != kNNIdle)
            return kNotIdleErr;
        if (!ds)
            return mgArgErr;
        TSrvrLog(kTSServerImportant, "Starting VI call", "viRef=0x%08lx; ds=0x%lx: \"%s\"",
                 static_cast<unsigned long>(vRef), static_cast<unsigned long>(reinterpret_cast<uintptr_t>(ds)),
                 TSLogPeerName(ds->VI() ? ds->VI()->Identity().GetQualifiedPName() : nullptr).c_str());
        // Running and pending before the call is handed over: a call that
        // ends at once, on whatever thread, ends a running call. Once it is
        // handed over its end may have freed this.
        AppRefCore* const pendingOn = ref->owner;
        if (pendingOn)
            AsyncRefListAppend(pendingOn, this);
        stag = kNNRunning;
        if (MgErr const e = ExecGo(ds)) {
            if (pendingOn)
                AsyncRefListRemove(pendingOn, this);
            stag = kNNIdle;
            return e;
        }
        return mgNoErr;
    }
    case kVIRefDoneSuccessful:
    case kVIRefDoneErrorStop:
    case kVIRefDoneReset:
        if (ref) {
            if (ref->owner)
                AsyncRefListRemove(ref->owner, this);
            pTab = ds ? static_cast<ParamTable*>(ds->Header()->paramTable) : nullptr;
        }
        stag = state;
        if (cbak) {
            notifying = true;
            cbak(this, userData);
            notifying = false;
            if (orphaned) {
                delete this;
                return mgNoErr;
            }
        }
        return SetState(kNNIdle, 0, nullptr);
    case kNNIdle:
        if (ref && stag != kNNIdle) {
            auto* const table = ds ? static_cast<ParamTable*>(ds->Header()->paramTable) : nullptr;
            if (table && !virg.empty())
                std::memcpy(Entries(table), virg.data(), virg.size());
            stag = kNNIdle;
            error = 0;
            reply = nullptr;
        }
        return virg.empty() ? MgErr{mFullErr} : MgErr{mgNoErr};
    default:
        return mgNoErr;
    }
}

void ProxyCallerAsyncRef::UserCancel() {
    VIRef* const ref = ResolveVIRef(vRef);
    if (owner && AsyncRefListRemove(owner, this) != 0)
        return;
    if (!ref)
        return;
    if (stag != kNNRunning) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "ProxyCallerAsyncRef: call to " << DbgFmtCookie(vRef) << " "
            << DbgFmtPStr(ref->vi ? ref->vi->Identity().GetQualifiedPName() : nullptr) << " no longer in progress";
        return;
    }
    if (ref->proxyCallerDS)
        ExecReset(ref->proxyCallerDS, kAborted);
}

void ProxyCallerAsyncRef::Finish(int, unsigned char*, void*) {
    DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "ProxyCallerAsyncRef::Finish: who called me??";
}

void ProxyCallerAsyncRef::DBPrint(char const* label) {
    AsyncRef::DBPrint(label);
    // Every pointer in the pointer width of the build, null ones too.
    char ref[16];
    std::snprintf(ref, sizeof ref, "0x%08lx", static_cast<unsigned long>(vRef));
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "... (ProxyCallerAsyncRef continued)\n\t\tcbak=" << DbgFmtPtr(reinterpret_cast<void const*>(cbak))
        << "; vRef=" << ref << "\n\t\tpTab=" << DbgFmtPtr(pTab)
        << "; virg=" << DbgFmtPtr(virg.empty() ? nullptr : virg.data()) << "; stag=" << static_cast<long>(stag);
}

ProxyCallerAsyncRef* PxCallerAsyncRefOf(DataSpace* ds) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    auto* const record = h ? static_cast<PxCompletionRecord*>(h->completionRecord) : nullptr;
    return record ? record->owner : nullptr;
}

void SetPxCallerAsyncRef(DataSpace* ds, ProxyCallerAsyncRef* ref) {
    if (DSHeader* const h = ds ? ds->Header() : nullptr)
        h->completionRecord = ref ? &ref->record : nullptr;
}

MgErr KillZBObjAsyncRef(AsyncRef* ref) {
    if (ref) {
        ref->DBPrint("KillZBObjAsyncRef");
        ref->UserCancel();
    }
    return mgNoErr;
}
