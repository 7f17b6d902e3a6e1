#include "execsupp/events/DynEventReg.h"

#include <cstring>
#include <new>

#include "context/app/AppRefCore.h"
#include "data/core/ArraySizing.h"
#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/entry/EntryPointRefs.h"
#include "exec/sync/EventOracle.h"
#include "execsupp/events/DynEventRegInfo.h"
#include "execsupp/events/EventOracle.h"
#include "execsupp/events/EventRefnumJars.h"
#include "manager/report/DebugStream.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/dstm/DSTM.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/events/DynEventReg";
constexpr TDTypeCode kClusterCode = 0x50;
constexpr TDTypeCode kArrayCode = 0x40;
constexpr TDTypeCode kRefnumCode = 0x70;
// The options of the reference GetVIRefForVI opens for no particular VI.
constexpr uint32_t kAnyVIRefOptions = 0x600;
constexpr uint32_t kAnyRef = 0xFFFFFFFFu;
// A record the size of a handle can hold.
constexpr uint64_t kMaxInfoSize = 0x7FFFFFFF;

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kModule, line, _rcsid_, level);
}

// What every reference of one entry is registered with.
struct Registration {
    int32_t queue;
    DynEventRegEntry const* entry;
    bool reg;
};

// The source checks of source-0 references: the check's result, and a
// panel heap noted on the way.
MgErr CheckSourceRef(Registration const& r, uint32_t* ref, UHandle* heap) {
    switch (r.entry->cls) {
    case kDynRegClassVI: {
        // Source-0 registrations go by queue, so an unregistration needs no
        // reference of its own.
        if (*ref == kAnyRef)
            return r.reg ? EPOpenVIRef(nullptr, kAnyVIRefOptions, ref) : MgErr{mgNoErr};
        VirtualInstrument* const vi = EPResolveVIRef(*ref);
        if (!vi)
            return kDynRegNoVIErr;
        *heap = vi->GetPanelHeap();
        return r.reg ? kDynRegVIRefErr : MgErr{mgNoErr};
    }
    case kDynRegClassApp:
        return *ref == kAnyRef || IsLiveAppRef(*ref) ? MgErr{mgNoErr} : kDynRegAppRefErr;
    case kDynRegClassPanelObject:
        // No panel object of this headless target produces events.
        return mgNotSupported;
    default:
        return mgNoErr;
    }
}

MgErr RegisterRef(Registration const& r, uint32_t ref) {
    DynEventRegEntry const& e = *r.entry;
    MgErr check = mgNoErr;
    UHandle heap = nullptr;
    if (e.source == 0)
        check = CheckSourceRef(r, &ref, &heap);
    if (heap)
        return mgNotSupported;
    if (!r.reg) {
        gEventOracle.UnregisterEvent(r.queue, e.source, e.type, e.cls, nullptr, 0, ref);
        return check;
    }
    if (check) {
        Report(__LINE__, kDPrintf) << "DynEventRegister err=" << check;
        return check;
    }
    if ((e.options & kDynRegOptionNeedsCallback) && !e.callbackVI)
        return kDynRegNoVIErr;
    return gEventOracle.RegisterEvent(r.queue, e.source, e.type, e.cls,
                                      static_cast<int32_t>(e.options & kDynRegOptionStored), nullptr, 0, ref,
                                      e.callbackVI, e.paramType, e.paramData);
}

// Every reference of the value, a refnum or an array or cluster of them.
MgErr Walk(Registration const& r, TDR const& type, void* value) {
    if (type.IsEmpty())
        return RegisterRef(r, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value)));
    switch (type.GetTypeCode()) {
    case kClusterCode: {
        TDRCluster const cluster(type.GetTDImpPtr());
        int32_t offset = 0;
        for (int32_t i = 0; i < cluster.GetNumElts(); ++i) {
            TDR const elt = cluster.GetEltTD(static_cast<uint32_t>(i));
            offset = elt.AlignDatumCore(offset, 0);
            if (MgErr const err = Walk(r, elt, static_cast<uint8_t*>(value) + offset))
                return err;
            offset += elt.DataSizeCore(0);
        }
        return mgNoErr;
    }
    case kArrayCode: {
        TDRArray const array(type.GetTDImpPtr(), 1);
        if (array.GetNumDims() != 1) {
            Report(__LINE__, kDWarn) << "bad event reg array dims";
            return mgArgErr;
        }
        TDR const elt = array.GetEltTD();
        DSHandle const h = *static_cast<DSHandle*>(value);
        int32_t const n = h && *h ? ArrayHandleEltCount(h, 1) : 0;
        int32_t const size = elt.DataSizeCore(0);
        for (int32_t i = 0; i < n; ++i)
            if (MgErr const err = Walk(r, elt, *h + ArrayHeaderSize(elt, 1) + static_cast<std::size_t>(i) * size))
                return err;
        return mgNoErr;
    }
    case kRefnumCode: {
        uint32_t ref = 0;
        std::memcpy(&ref, value, sizeof ref);
        return RegisterRef(r, ref);
    }
    default:
        Report(__LINE__, kDWarn) << "bad event reginfo";
        return mgArgErr;
    }
}

TDR TypeOfEntry(DSTM const* map, int32_t index) {
    if (!map || index < 0 || static_cast<uint32_t>(index) >= map->GetNumEntries())
        return TDR();
    return map->GetEntry(static_cast<uint32_t>(index)).GetTD();
}

MgErr WalkEntry(int32_t queue, DynEventRegEntry const& e, void* value, bool reg) {
    return value ? Walk(Registration{queue, &e, reg}, e.valueType, value) : MgErr{mgNoErr};
}

void FreeValue(DynEventRegEntry& e) {
    if (!e.valueType.IsEmpty() && e.value)
        DisposeEventDataCopy(e.valueType, e.value);
    e.value = nullptr;
}

// Registers one entry: the previous value goes, the value and the
// parameter become the entry's own. unregErr takes an unregistration's
// error; true when the registration must stop (no memory).
bool RegisterEntry(int32_t queue, DynEventRegEntry& e, MgErr* regErr, MgErr* unregErr) {
    TDR const valueType = e.valueTypeIndex > 0 ? TypeOfEntry(e.typeMap, e.valueTypeIndex) : TDR();
    TDR const paramType = e.paramTypeIndex >= 0 ? TypeOfEntry(e.typeMap, e.paramTypeIndex) : TDR();
    bool own = false;
    if (e.previous) {
        if (valueType.IsEmpty() && e.previous == e.value)
            return false;
        MgErr const err = WalkEntry(queue, e, e.previous, false);
        own = e.previous == e.value;
        if (!e.valueType.IsEmpty() && !own)
            DisposeEventDataCopy(e.valueType, e.previous);
        e.previous = nullptr;
        if (err) {
            *unregErr = err;
            return false;
        }
    }
    MgErr err = mgNoErr;
    if (!valueType.IsEmpty() && !own) {
        if (!e.value) {
            *regErr = *regErr ? *regErr : MgErr{mFullErr};
            return true;
        }
        void* const copy = NewEventDataCopy(valueType, e.value, &err);
        if (!copy) {
            *regErr = *regErr ? *regErr : MgErr{mFullErr};
            return true;
        }
        e.valueType = valueType;
        e.value = copy;
    }
    if (!paramType.IsEmpty() && !e.paramCopied) {
        void* const copy = e.paramData ? NewEventDataCopy(paramType, e.paramData, &err) : nullptr;
        if (!copy) {
            *regErr = *regErr ? *regErr : MgErr{mFullErr};
            return true;
        }
        e.paramType = paramType;
        e.paramData = copy;
        e.paramCopied = 1;
    }
    if (e.value && !*regErr) {
        if ((err = WalkEntry(queue, e, e.value, true)) != mgNoErr) {
            *regErr = err;
            if (e.valueType.IsEmpty())
                e.value = nullptr;
        }
    }
    return false;
}

// The entries the record holds: its count, at most what its handle has
// room for.
int32_t EntryCount(UHandle info) {
    int32_t const count = DynRegHeader(info)->count;
    int32_t const size = DSGetHandleSize(info);
    if (count <= 0 || size < 0 || static_cast<uint64_t>(size) < kDynEventRegEntriesOffset)
        return 0;
    auto const room = static_cast<int32_t>((static_cast<uint64_t>(size) - kDynEventRegEntriesOffset) /
                                           sizeof(DynEventRegEntry));
    return count < room ? count : room;
}

// The record of a live refnum, null otherwise.
UHandle InfoOf(MagicCookie_t refnum) {
    UHandle info = nullptr;
    if (!gDynamicEventRegJar || MCGetCookieInfo(gDynamicEventRegJar, refnum, &info) != mgNoErr)
        return nullptr;
    return info;
}

bool QueueIsValid(int32_t queue) {
    return queue > 0 && gEventOracle.QueueState(queue) >= 0;
}

// The refnums of the jar, in a handle that the caller disposes.
template <class Visit>
void ForEachRegistration(Visit visit) {
    UHandle list = nullptr;
    if (!gDynamicEventRegJar || MCGetCookieList(gDynamicEventRegJar, &list) != mgNoErr)
        return;
    int32_t count = 0;
    std::memcpy(&count, *list, sizeof count);
    for (int32_t i = 0; i < count; ++i) {
        MagicCookie_t refnum = 0;
        std::memcpy(&refnum, *list + sizeof count + static_cast<std::size_t>(i) * sizeof refnum, sizeof refnum);
        if (UHandle const info = InfoOf(refnum))
            visit(info);
    }
    DSDisposeHandle(list);
}

bool RefersToSession(DynEventRegEntry const& e, GenericRefObject const* obj) {
    if (!e.value || !e.valueType.IsRefnum())
        return false;
    uint32_t ref = 0;
    std::memcpy(&ref, e.value, sizeof ref);
    GenericRefObject const* const other = RefObjFindIndex(ref);
    if (!other)
        return false;
    return other == obj || (other->session && obj->session && *other->session == *obj->session);
}

}  // namespace

extern "C" {

UHandle DynEventAllocRegInfo(int32_t entryCount, int32_t ownerWord, MagicCookie_t* refnum) {
    if (!refnum || entryCount < 0 || DynRegInfoSize(entryCount) > kMaxInfoSize || !gDynamicEventRegJar)
        return nullptr;
    if (*refnum && !InfoOf(*refnum))
        *refnum = 0;
    if (*refnum && ownerWord) {
        DynEventFreeRegInfo(nullptr, *refnum, 0, 0);
        *refnum = 0;
    }
    if (*refnum) {
        UHandle const info = InfoOf(*refnum);
        return DynRegHeader(info)->count == entryCount ? info : nullptr;
    }
    int32_t queue = 0;
    if (gEventOracle.CreateQueueObject(&queue, 0, ownerWord))
        return nullptr;
    UHandle info = DSNewHClr(static_cast<uint32_t>(DynRegInfoSize(entryCount)));
    MagicCookie_t const made = info ? MCNewCookie(gDynamicEventRegJar, &info) : 0;
    if (!made) {
        DSDisposeHandle(info);
        gEventOracle.DestroyQueueObject(queue, 1);
        return nullptr;
    }
    *DynRegHeader(info) = DynEventRegHeader{queue, ownerWord, entryCount};
    DynEventRegEntry* const entries = DynRegEntries(info);
    for (int32_t i = 0; i < entryCount; ++i)
        new (&entries[i]) DynEventRegEntry{};
    // Only a running VI has a data space to clean up.
    if (GetCurrentExecutingVIContext())
        RTSetCleanupProc(DynEventCleanupProc, made, kCleanupOutermostDS);
    *refnum = made;
    return info;
}

MgErr DynEventRegister(void*, UHandle info, int32_t reg) {
    if (!info || !*info || !QueueIsValid(DynRegHeader(info)->queue))
        return kDynRegBadRegErr;
    DynEventRegHeader const header = *DynRegHeader(info);
    MgErr regErr = mgNoErr, unregErr = mgNoErr;
    gEventOracle.BeginRegistration();
    for (int32_t i = 0, n = EntryCount(info); i < n; ++i) {
        DynEventRegEntry& e = DynRegEntries(info)[i];
        if (!reg) {
            if (MgErr const err = WalkEntry(header.queue, e, e.value, false))
                unregErr = err;
        } else if (RegisterEntry(header.queue, e, &regErr, &unregErr)) {
            break;
        }
    }
    gEventOracle.EndRegistration();
    return regErr ? regErr : unregErr;
}

MgErr DynEventFreeRegInfo(void*, MagicCookie_t refnum, int32_t force, int32_t) {
    if (GetCurrentExecutingVIContext())
        RTSetCleanupProc(DynEventCleanupProc, refnum, kCleanupRemove);
    UHandle info = InfoOf(refnum);
    if (!info)
        return gDynamicEventRegJar ? MCDisposeCookie(gDynamicEventRegJar, refnum, nullptr) : MgErr{mgArgErr};
    DynEventRegister(nullptr, info, 0);
    DynEventRegHeader const header = *DynRegHeader(info);
    gEventOracle.DestroyQueueObject(header.queue, force);
    for (int32_t i = 0, n = EntryCount(info); i < n; ++i) {
        DynEventRegEntry& e = DynRegEntries(info)[i];
        FreeValue(e);
        if (e.paramCopied && !e.paramType.IsEmpty() && e.paramData)
            DisposeEventDataCopy(e.paramType, e.paramData);
        DSDisposePtr(static_cast<UPtr>(e.extra));
        e.~DynEventRegEntry();
    }
    MgErr const result = MCDisposeCookie(gDynamicEventRegJar, refnum, &info);
    DSDisposeHandle(info);
    return result;
}

MgErr DynEventAllocGUIDInfo(void) {
    return mgNoErr;
}

}  // extern "C"

MgErr DynEventCleanupProc(uint32_t refnum) {
    DynEventFreeRegInfo(nullptr, refnum, 1, 0);
    return mgNoErr;
}

bool DynEventRegQueue(MagicCookie_t refnum, int32_t* queue) {
    UHandle const info = InfoOf(refnum);
    if (!info || !queue)
        return false;
    *queue = DynRegHeader(info)->queue;
    return true;
}

bool IsDynEventRegRefnum(uint32_t refnum) {
    return InfoOf(refnum) != nullptr;
}

void UnregisterSessionEvents(GenericRefObject* obj) {
    if (!obj)
        return;
    ForEachRegistration([obj](UHandle info) {
        int32_t const count = EntryCount(info);
        for (int32_t i = 0; i < count; ++i) {
            DynEventRegEntry& e = DynRegEntries(info)[i];
            if (!IsUserDefinedEventSource(e.source & 0xFFFFu) || !RefersToSession(e, obj))
                continue;
            DynEventRegister(nullptr, info, 0);
            FreeValue(e);
        }
    });
}
