/*
 * Keeps the records behind open VI references, from creation to deletion. NewVIRef gives a record
 * a cookie in gVIRefJar and puts that cookie on the source VI's list; later calls find the record
 * through the cookie. VIRefRelease marks a record, which then goes at once, through posted message
 * 22, or after its last native call. The destroy runs through the owner's Release or ViroRelease,
 * which drops the reservation, has ViroReleaseCore delete the record and then decides whether the
 * VI closes too. VIServerRefsStart must have made the jars and the mutex before any of this runs.
 */
#include "server/vis/refs/VIRef.h"

#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "context/app/ZBContext.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/PanelFlags.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/vilife/VIPostedOps.h"
#include "linker/vilife/VIPurge.h"
#include "manager/text/GnrcList.h"
#include "manager/threads/ThreadManager.h"
#include "server/vis/refs/VIRefOpen.h"
#include "server/vis/refs/VIRefReservation.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

CookieJar<VIRef*> gVIRefJar;
ThMutex gVIRefMutex = nullptr;

namespace {

constexpr char kSource[] = "server/appserver";
// The element size given to every GenericList call here. The lists hold bare 32-bit cookies, so
// insert, search and retrieve must agree on 4 bytes.
constexpr int32_t kCookieSize = static_cast<int32_t>(sizeof(uint32_t));
constexpr int16_t kVIType11 = 11;
constexpr int16_t kVIType3 = 3;
constexpr int32_t kVIClassId = 2;
constexpr int32_t kVIType11ClassId = 101;
constexpr uint32_t kViFlags2Reserved = 0x400;
constexpr uint32_t kViFlags2Held = 0x20000;
constexpr uint32_t kViFlags4PostedClose = 0x200000;
// An open option kept in the low 16 bits of VIRef::flags, where ViroRelease reads it to choose how
// the VI is closed.
constexpr uint32_t kOpenOptionNoisy = 0x4;
constexpr uint32_t kStatKeepOpen = 0x40000000;
constexpr uint32_t kStatRecursion = 0x10000000;
constexpr uint32_t kStatOptions = 0x2300;
constexpr uint32_t kStatOptionsRecursion = 0x2B00;

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kSource, line, _rcsid_, level);
}

// Null until NewVIRef makes the list for the first reference, and null again after
// VIReleaseReferencesCore.
GnrcList RefListOf(VirtualInstrument const* vi) {
    return static_cast<GnrcList>(vi->GetVIRefs());
}

// The VI keeps the cookie itself in a pointer-sized field; it is not an address and must not be
// dereferenced.
uint32_t ThisVIRefOf(VirtualInstrument const* vi) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(vi->GetThisVIRef()));
}

// The record of the cookie; the caller holds gVIRefMutex when it reads the
// guarded fields.
VIRef* Lookup(VIReference_t cookie) {
    VIRef* ref = nullptr;
    return cookie && gVIRefJar.GetCookieInfo(cookie, &ref) == mgNoErr ? ref : nullptr;
}

bool RemoveFromList(GnrcList list, uint32_t cookie) {
    return list && GenericListSearchDelete(list, &cookie, kCookieSize) != 0;
}

// The masked flags of the list's live records, or'ed, and how many records
// carry any of them. Read under the mutex, which guards the marked bit in
// the same word.
uint32_t ListFlags(GnrcList list, uint32_t mask, int32_t* matching = nullptr) {
    uint32_t all = 0;
    ThMutexLock lock(gVIRefMutex);
    for (int32_t i = list ? GenericListNElts(list, kCookieSize) : 0; i-- > 0;) {
        uint32_t cookie = 0;
        // A cookie whose record is gone is tolerated: Lookup gives null and the entry adds
        // nothing.
        if (GenericListRetrieveElt(list, &cookie, kCookieSize, i))
            if (VIRef const* ref = Lookup(cookie)) {
                all |= ref->flags & mask;
                // Counts records, not bits: a record that carries two bits of the mask still adds
                // one.
                if (matching && (ref->flags & mask))
                    ++*matching;
            }
    }
    return all;
}

uint32_t FlagsOf(VIRef const* ref) {
    // Takes the lock itself, so code that already holds gVIRefMutex reads ref->flags directly, as
    // VIRefRelease does.
    ThMutexLock lock(gVIRefMutex);
    return ref->flags;
}

// Clears the VI bits that the remaining references no longer hold.
void RecomputeHeldBits(VirtualInstrument* vi) {
    // The record being deleted must be off the list by now, or its own flags would keep the bits
    // alive. With two references reserved for calls, deleting the first leaves
    // kViroReservedForCalls in held and bit 0x400 stays; deleting the second clears it.
    const uint32_t held = ListFlags(RefListOf(vi), ~0u);
    uint32_t flags2 = vi->GetVIFlags2();
    if (!(held & kViroReservedForCalls))
        flags2 &= ~kViFlags2Reserved;
    if (!(held & kViroHoldsVIFlags2Bit))
        flags2 &= ~kViFlags2Held;
    vi->SetVIFlags2(flags2);
    // Bit 0 goes together with the panel: once no reference holds it, the VI's own data space gets
    // a null front panel.
    if (!(held & kViroHoldsVIFlags3Bit0)) {
        vi->SetVIFlags3(vi->GetVIFlags3() & ~1u);
        if (DataSpace* const ds = vi->GetDataBlock())
            DSAttachFrontPanel(ds, nullptr, 0, 0);
    }
}

void ClearCloneThisRef(VirtualInstrument* vi, uint32_t cookie) {
    if (!vi->HasClones()) {
        Report(__LINE__, kDPrintf) << "Mysterious kViroIsThisMask flag on viro : has NO Clones";
        return;
    }
    // The record names the source VI, but the cookie of a clone's this-VI reference sits in the
    // clone, so the clones are searched for the one holding it.
    VIList const& clones = *vi->Clones();
    for (int32_t i = 0; i < clones.Size(); ++i)
        if (VirtualInstrument* const clone = clones[i]; clone && ThisVIRefOf(clone) == cookie) {
            clone->SetThisVIRef(nullptr);
            return;
        }
}


// The destroy of a record that may not run on this thread: posted to the
// user-interface thread as internal message 22.
MgErr PostDestroy(VIReference_t cookie) {
    // The cookie travels, not the record's address, so a record destroyed before the message
    // arrives is simply not found.
    return WPostZBMessage(-2, kMsgVIRefDestroy, static_cast<intptr_t>(cookie), 0, 0, 0, 0, 0, 0, 0);
}

MgErr DestroyThroughOwner(VIRef* ref) {
    // The owner's Release handles its own references; a record without an owner is destroyed as a
    // local one.
    return ref->owner ? ref->owner->Release(ref) : ViroRelease(nullptr, ref);
}

// A queued message 22 for a cookie of the list.
int32_t IsQueuedDestroyOf(WEvent const* event, intptr_t list) {
    if (!event || (event->what != kWEvZBMessage && event->what != -kWEvZBMessage) ||
        MsgNumber(*event) != kMsgVIRefDestroy)
        return 0;
    // The first argument of the message, where PostDestroy put the cookie.
    auto const cookie = static_cast<uint32_t>(MsgArg(*event, 1));
    return GenericListSearch(reinterpret_cast<GnrcList>(list), &cookie, kCookieSize) >= 0;
}

// The records still in the list wait for a posted destroy: they go now, and
// their messages with them, before the list and its VI.
void DestroyPendingRecords(GnrcList list) {
    if (!list || GenericListNElts(list, kCookieSize) == 0)
        return;
    // The messages go first: IsQueuedDestroyOf recognises them by cookies still on the list, and
    // destroying a record takes its cookie off.
    WPurgeEvents(IsQueuedDestroyOf, reinterpret_cast<intptr_t>(list));
    // Walked from the end, since a destroy deletes an entry and shifts the ones after it.
    for (int32_t i = GenericListNElts(list, kCookieSize); i-- > 0;) {
        uint32_t cookie = 0;
        if (GenericListRetrieveElt(list, &cookie, kCookieSize, i))
            if (VIRef* const ref = Lookup(cookie); ref && (FlagsOf(ref) & kViroMarked))
                DestroyThroughOwner(ref);
    }
}

}  // namespace

void ViroReleaseCore(VIRef* ref) {
    VirtualInstrument* const vi = ref->vi;
    if (!RemoveFromList(RefListOf(vi), ref->cookie))
        Report(__LINE__, kDPrintf) << "ViroReleaseCore: didn't find ref (" << DbgFmtCookie(ref->cookie) << ")"
                                   << " in " << static_cast<void const*>(vi) << "'s reflist!!";
    // The VI or its clone must forget the cookie, or its this-VI field would go on naming a
    // deleted record.
    if (ThisVIRefOf(vi) == ref->cookie)
        vi->SetThisVIRef(nullptr);
    else if (FlagsOf(ref) & kViroIsThis)
        ClearCloneThisRef(vi, ref->cookie);
    {
        // Native calls resolve under the mutex: after this none finds it.
        ThMutexLock lock(gVIRefMutex);
        gVIRefJar.DisposeCookie(ref->cookie);
    }
    // Nobody else finds the record now.
    if (ref->flags & (kViroReservedForCalls | kViroHoldsVIFlags2Bit | kViroHoldsVIFlags3Bit0))
        RecomputeHeldBits(vi);
    delete ref;
}

MgErr VIServerRefsStart() {
    if (MgErr err = gVIRefJar.Create())
        return err;
    if (MgErr err = gAppRefJar.Create())
        return err;
    return ThMutexCreate(&gVIRefMutex, "gVIRefMutex");
}

void VIServerRefsStop() {
    gVIRefJar.Dispose();
    gAppRefJar.Dispose();
    ThMutexDestroy(gVIRefMutex);
    gVIRefMutex = nullptr;
}

VIRef* ResolveVIRef(VIReference_t cookie) {
    // Zero gives null quietly; a nonzero cookie unknown to the jar gives null and a report.
    if (!cookie)
        return nullptr;
    VIRef* ref = Lookup(cookie);
    if (!ref)
        Report(__LINE__, kDPrintf) << "ResolveVIRef: couldn't find " << DbgFmtCookie(cookie) << " in cookie jar";
    return ref;
}

bool IsLiveVIRef(VIReference_t cookie) {
    return cookie && gVIRefJar.IsACookie(cookie);
}

bool IsLocalVIRef(VIReference_t cookie) {
    VIRef* const ref = Lookup(cookie);
    return ref && ref->owner && ref->owner->IsThisApp();
}

MgErr NewVIRef(VirtualInstrument* vi, ZBAppReference_t app, VIRef** out, int32_t classId) {
    if (out)
        *out = nullptr;
    AppRefCore* const owner = ResolveZBAppRef(app);
    if (!vi || !out || !owner)
        return mFullErr;
    // A clone's reference is filed under its source VI, while targetDS below is still the data
    // space of the VI passed in. References to several clones thus share one list and differ in
    // targetDS.
    VirtualInstrument* const target = vi->SourceOrSelf();
    auto* const ref = new (std::nothrow) VIRef{};
    if (!ref)
        return mFullErr;
    ref->owner = owner;
    ref->appRef = app;
    ref->vi = target;
    ref->targetDS = vi->GetDataBlock();
    ref->classId = classId ? classId : VIRefClassOfVI(vi);
    ref->flags = kViroInJar | kViroInJar2;
    ref->cookie = gVIRefJar.NewCookie(ref);
    GnrcList list = RefListOf(target);
    if (ref->cookie && !list) {
        list = NewGenericList(1, kCookieSize);
        target->SetVIRefs(list);
    }
    // A record missing from the list would be overlooked by VIHasReferencesCore and
    // VIReleaseReferencesCore, so a failed insert takes the cookie back and deletes the record. A
    // list made just above stays with the VI.
    if (!ref->cookie || !list || GenericListInsert(list, &ref->cookie, kCookieSize, 1, kListEnd) != 0) {
        if (ref->cookie)
            gVIRefJar.DisposeCookie(ref->cookie);
        delete ref;
        return mFullErr;
    }
    *out = ref;
    return mgNoErr;
}

MgErr VIRefRelease(VIReference_t cookie) {
    VIRef* ref = nullptr;
    {
        // Finding, testing and marking happen in one locked step, so two releases of one cookie
        // cannot both go on: the second meets the mark and gets 1026.
        ThMutexLock lock(gVIRefMutex);
        VIRef* const found = Lookup(cookie);
        if (!found || (found->flags & kViroMarked))
            return kViroBadRefErr;
        // Static and this-VI references ignore an ordinary release and report success;
        // VIRefDestroyMessageCore is their way out.
        if (found->flags & (kViroStatic | kViroIsThis))
            return mgNoErr;
        found->flags |= kViroMarked;
        // While calls run, ref stays null and just the mark is left behind. With callCount 2, the
        // second VIRefFinishNativeCall brings the count to 0 and posts the destroy.
        if (found->callCount == 0)
            ref = found;
    }
    if (!ref)
        return mgNoErr;
    // The destroy edits the VI's reference list, which only the
    // user-interface thread may touch.
    if (!ThIsStartUpThread())
        return PostDestroy(cookie);
    return DestroyThroughOwner(ref);
}

MgErr VIRefDestroyMessageCore(VIReference_t cookie) {
    VIRef* const ref = Lookup(cookie);
    // The reference may have been destroyed while its message was queued, which is no error.
    if (!ref)
        return mgNoErr;
    int32_t count = 0;
    uint32_t flags = 0;
    {
        // Count and flags are read together so the test below sees one consistent state. The lock
        // is let go before the destroy, because ViroRelease takes it again.
        ThMutexLock lock(gVIRefMutex);
        count = ref->callCount;
        flags = ref->flags;
    }
    // Static and this-VI records go without a mark; any other must be marked and idle. A record
    // that is neither is reported and left alone.
    if ((flags & (kViroStatic | kViroIsThis)) || ((flags & kViroMarked) && count == 0))
        return DestroyThroughOwner(ref);
    Report(__LINE__, kDWarn) << "VIRefDestroyMessage: isThis=" << ((flags & kViroIsThis) ? "T" : "F")
                             << "; marked=" << ((flags & kViroMarked) ? "T" : "F") << "; callCount=" << count;
    return mgNoErr;
}

MgErr VIRefPrepNativeCall(VIReference_t cookie, DSHeader*** ds) {
    // The lock covers both the checks and the count. A release on another thread either marks
    // first, and the call is refused, or finds a count above 0 and leaves the destroy to the
    // finish.
    ThMutexLock lock(gVIRefMutex);
    VIRef* const ref = Lookup(cookie);
    if (!ref || (ref->flags & kViroMarked))
        return kViroBadRefErr;
    ZBContext* const context = ref->owner ? ref->owner->GetContext() : nullptr;
    if (context && context->IsRemoteExecution())
        return kViroRemoteExecErr;
    // Reservation 1, for editing, is not enough: native calls need 2.
    if (ref->reservation != 2)
        return kViroNotReservedErr;
    if (!ref->targetDS)
        return kViroBadRefErr;
    if (ds)
        *ds = reinterpret_cast<DSHeader**>(ref->targetDS->Block().Handle());
    // Counted last, so a refused call needs no finish, while a successful one must be matched by
    // one VIRefFinishNativeCall.
    ++ref->callCount;
    return mgNoErr;
}

MgErr VIRefFinishNativeCall(VIReference_t cookie) {
    bool post = false;
    {
        ThMutexLock lock(gVIRefMutex);
        VIRef* const ref = Lookup(cookie);
        if (!ref) {
            Report(__LINE__, kDWarn) << "VIRefFinishNativeCall: bad viRef";
            return kViroBadNativeCallErr;
        }
        // A finish without a matching prep is refused here, which keeps the count from going below
        // 0.
        if (ref->callCount <= 0) {
            Report(__LINE__, kDWarn) << "VIRefFinishNativeCall: no native call to finish";
            return kViroBadNativeCallErr;
        }
        // The last call out triggers the destroy that VIRefRelease put off: count 1 becomes 0 and,
        // with the mark set, post is true. From count 2, or without the mark, nothing is posted.
        post = --ref->callCount == 0 && (ref->flags & kViroMarked);
    }
    return post ? PostDestroy(cookie) : mgNoErr;
}

MgErr StatVIRefRelease(VIReference_t cookie) {
    // VIRefRelease leaves static references alone, so this goes straight to the destroy, on the
    // calling thread.
    return VIRefDestroyMessageCore(cookie);
}

MgErr ViroRelease(AppRefCore*, VIRef* ref) {
    if (!ref)
        return mgNoErr;
    uint32_t flags = 0;
    {
        // A second entry while the first is still at work returns here instead of deleting the
        // record twice.
        ThMutexLock lock(gVIRefMutex);
        if (ref->flags & kViroDestroying)
            return mgNoErr;
        ref->flags |= kViroDestroying;
    }
    // Its proxy caller or clone goes before the record.
    ViroSetRefReservation(ref, 0);
    {
        ThMutexLock lock(gVIRefMutex);
        ref->reservation = 0;
        // Flags and VI are saved because ViroReleaseCore deletes the record and the closing
        // decision below still needs them.
        flags = ref->flags;
    }
    VirtualInstrument* const vi = ref->vi;
    ViroReleaseCore(ref);
    // The end of a this-VI reference, or of one with kViroKeepVIOpen, leaves the VI as it is.
    if (flags & (kViroKeepVIOpen | kViroIsThis))
        return mgNoErr;
    if (!IsPurgeable(vi) || vi->GetVIType() == kVIType3)
        return mgNoErr;
    // Purged directly if no close is posted and the low four bits of the execution state are 0 or
    // 1, or a close operation is under way. State 0x11 gives 1 and allows the purge; 0x12 gives 2
    // and, with no close operation, the close is posted instead.
    if (!(vi->GetVIFlags4() & kViFlags4PostedClose) && ((vi->GetExecState() & 0xF) <= 1 || LinkObj::CloseOpInProgress())) {
        PurgeVI(vi, 0, (flags & kOpenOptionNoisy) ? 0 : 1);
        return mgNoErr;
    }
    if (flags & kOpenOptionNoisy)
        PostCloseVI(vi, 1);
    else
        PostVIMessage23(vi, 1);
    return mgNoErr;
}

bool VIHasReferencesCore(VirtualInstrument const* vi, int32_t* countOut) {
    GnrcList const list = vi ? RefListOf(vi) : nullptr;
    int32_t weak = 0;
    // Called for the count, not the returned flags. Three entries of which one is weak give 2; a
    // list of weak ones alone gives 0, so the VI counts as unreferenced.
    ListFlags(list, kViroWeak, &weak);
    const int32_t count = (list ? GenericListNElts(list, kCookieSize) : 0) - weak;
    if (count < 0)
        Report(__LINE__, kDWarn) << "VIHasReferences : vi refs count decremented too much!!";
    if (countOut)
        *countOut = count;
    return count > 0;
}

MgErr VIReleaseReferencesCore(VirtualInstrument* vi) {
    if (!vi)
        return mgNoErr;
    // ViroRelease tests IsPurgeable before it closes a VI, so with purging off the VI outlives the
    // end of its last reference and can still be used below.
    SetPurgeability(vi, 0);
    // The list is fetched anew at each step and walked from its end, because destroying a record
    // deletes its entry during the loop.
    for (int32_t i = RefListOf(vi) ? GenericListNElts(RefListOf(vi), kCookieSize) : 0; i-- > 0;) {
        uint32_t cookie = 0;
        if (!GenericListRetrieveElt(RefListOf(vi), &cookie, kCookieSize, i) || !IsLiveVIRef(cookie))
            continue;
        VIRef const* const ref = Lookup(cookie);
        // VIRefRelease would return without effect for these two kinds, so they are destroyed
        // directly.
        if (ref && (FlagsOf(ref) & (kViroStatic | kViroIsThis)))
            VIRefDestroyMessageCore(cookie);
        else
            VIRefRelease(cookie);
    }
    // Must come before the list is disposed, since the marked records that remain are found
    // through it.
    DestroyPendingRecords(RefListOf(vi));
    DSSafeDisposeHandle(reinterpret_cast<UHandle>(RefListOf(vi)));
    vi->SetVIRefs(nullptr);
    SetPurgeability(vi, 1);
    return mgNoErr;
}

std::vector<VIRef*> VIRefsOf(VirtualInstrument const* vi) {
    std::vector<VIRef*> refs;
    GnrcList const list = vi ? RefListOf(vi) : nullptr;
    // Gives a snapshot in list order, oldest first, so a caller can loop over it while the list
    // changes. The pointers are good until their records are destroyed.
    for (int32_t i = 0, n = list ? GenericListNElts(list, kCookieSize) : 0; i < n; ++i) {
        uint32_t cookie = 0;
        if (GenericListRetrieveElt(list, &cookie, kCookieSize, i))
            if (VIRef* const ref = Lookup(cookie))
                refs.push_back(ref);
    }
    return refs;
}

void VIRefDestroyThisRef(VirtualInstrument* vi) {
    if (VIReference_t const cookie = vi ? ThisVIRefOf(vi) : 0)
        VIRefDestroyMessageCore(cookie);
}

void VIRefsRetargetCore(VirtualInstrument* vi, DataSpace* from, DataSpace* to) {
    // A null from would match records that have no attached or target data space.
    if (!from)
        return;
    for (VIRef* const ref : VIRefsOf(vi)) {
        if (ref->targetDS == from)
            ref->targetDS = to;
        if (ref->attachedDS == from)
            ref->attachedDS = nullptr;
    }
}

DataSpace* VIRefCallDS(VIRef const* ref) {
    // Both bits lie within the open options. Flags 0x108 give targetDS and 0x008 gives the proxy
    // caller's data space; without 0x8 an attached data space comes before the VI's own.
    if (ref->flags & 0x8)
        return (ref->flags & 0x100) ? ref->targetDS : ref->proxyCallerDS;
    return ref->attachedDS ? ref->attachedDS : ref->vi ? ref->vi->GetDataBlock() : nullptr;
}

int32_t VIRefClassOfVI(VirtualInstrument const* vi) {
    return vi->GetVIType() == kVIType11 ? kVIType11ClassId : kVIClassId;
}

DSHeader* GetDSFromVIRef(VIReference_t cookie, int32_t isVIRef) {
    if (!isVIRef)
        return nullptr;
    // Takes no call count, so unlike VIRefPrepNativeCall it does not hold off the destroy of the
    // record.
    VIRef const* const ref = Lookup(cookie);
    DataSpace* const ds = ref ? VIRefCallDS(ref) : nullptr;
    return ds ? ds->Header() : nullptr;
}

int32_t CompareVIRefs(VIReference_t a, VIReference_t b) {
    // Equal cookies match even when no record stands behind them. Different cookies match when
    // their records name the same VI, so references to two clones of one source are equal too.
    if (a == b)
        return 1;
    VIRef const* const ra = Lookup(a);
    VIRef const* const rb = Lookup(b);
    return ra && rb && ra->vi == rb->vi ? 1 : 0;
}

namespace {

// The VI is the caller, or reaches it through its subVIs; each VI is
// visited once, so a cycle of links ends the walk.
bool ReachesCaller(VirtualInstrument* vi, VirtualInstrument const* caller) {
    // The starting VI is compared first, so a VI that is itself the caller is found without
    // following a link.
    std::unordered_set<VirtualInstrument const*> seen{vi};
    std::vector<VirtualInstrument*> pending{vi};
    while (!pending.empty()) {
        VirtualInstrument* const at = pending.back();
        pending.pop_back();
        if (at == caller)
            return true;
        VirtualInstrument::CalleesIter callees(at);
        for (VirtualInstrument* sub = callees.Reset(); sub; sub = callees.Next())
            if (seen.insert(sub).second)
                pending.push_back(sub);
    }
    return false;
}

}  // namespace

MgErr GetVIRefForStatVIRef(DSHeader* header, int32_t offset, VIReference_t* out, uint32_t options) {
    // With kStatKeepOpen, a place that names no usable VI is not an error: the caller gets mgNoErr
    // and cookie 0. Without it the result is 1004.
    const MgErr failure = (options & kStatKeepOpen) ? MgErr{mgNoErr} : MgErr{kViroStatOffsetErr};
    if (out)
        *out = 0;
    DataSpace* const ds = DataSpaceOf(header);
    const auto word = static_cast<int32_t>(sizeof(DSHeader**));
    // The whole pointer must fit, not just its first byte: 8 bytes from offset where pointers are
    // 64 bits wide.
    if (!ds || !DSOffsetInRange(ds, offset, word))
        return failure;
    DSHeader** handle = nullptr;
    // Copied bytewise, so the offset need not be aligned for a pointer.
    std::memcpy(&handle, ds->Data() + offset, sizeof handle);
    DataSpace* const target = handle && *handle ? DataSpaceOf(*handle) : nullptr;
    VirtualInstrument* const vi = target ? target->VI() : nullptr;
    if (!vi || !vi->GetContext())
        return failure;
    VirtualInstrument* const caller = ds->VI();
    bool const recursion = (options & kStatRecursion) != 0;
    // The walk over the subVIs is made just when the option asks for it and both VIs are
    // reentrant; otherwise recursion is not looked for.
    if (recursion && IsReentrantVI(caller) && IsReentrantVI(vi) && ReachesCaller(vi, caller))
        return kViroRecursionErr;
    VIRef* ref = nullptr;
    if (MgErr err = GetVIRefCommon(vi, TDR(), recursion ? kStatOptionsRecursion : kStatOptions, nullptr, caller,
                                   &ref, nullptr))
        return err;
    if (out)
        *out = ref->cookie;
    return mgNoErr;
}

MgErr StatVIRefReserve(DSHeader*, VIReference_t* cookie, uint32_t options, int32_t reserve) {
    VIRef* const ref = cookie ? Lookup(*cookie) : nullptr;
    if (!ref)
        return kViroBadRefErr;
    // The data space calls run in is reserved (a clone's for a reentrant
    // VI), not only the state noted.
    MgErr const err = ViroSetRefReservation(ref, reserve ? 2 : 0);
    // Success returns here, and so does an error without kStatKeepOpen, which leaves the reference
    // with the caller. With that option a failed reservation destroys the reference and becomes
    // success with cookie 0.
    if (!err || !(options & kStatKeepOpen))
        return err;
    DestroyThroughOwner(ref);
    *cookie = 0;
    return mgNoErr;
}
