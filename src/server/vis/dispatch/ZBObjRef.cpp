/*
 * Keeps the object references of VIs and carries property and method calls on them to the VI's
 * observers. A reference is a heap record found through its cookie in one jar; the cookie also
 * sits in its VI's list, guarded by that list's lock. The cookie-level calls resolve the record
 * and go through its owner; for the local application the installed hooks lead back here, where a
 * call is queued or run along the observer list. Disposal takes the list lock first and the
 * records lock inside it. The jar has to be created before a reference is made.
 */
#include "server/vis/dispatch/ZBObjRef.h"

#include <mutex>
#include <vector>

#include "context/app/TargetRefRequests.h"
#include "context/app/ThisApp.h"
#include "context/app/ZBContext.h"
#include "manager/report/DebugStream.h"
#include "server/base/AsyncRef.h"
#include "server/base/ZBObjLookups.h"
#include "server/net/Connection.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/vis/dispatch/ObjRefHooks.h"
#include "server/vis/dispatch/SerializeVIServerCall.h"
#include "server/vis/dispatch/SerializedAsyncRefs.h"
#include "server/vis/dispatch/VIServerDispatch.h"
#include "server/vis/refs/VIRef.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

// DisposeRecord retires a cookie and deletes its record together, so a pointer got from here is
// good only while something keeps the record from being disposed of. Code that must wait should
// keep the cookie and resolve it again.
CookieJar<ZBObjRef*> gZBObjRefJar;

namespace {

constexpr char kSource[] = "server/appserver";
// The answer when a call has to be queued but the caller gave no place for the async reference.
constexpr MgErr kCannotWaitErr = 42;

// Held while a record is read outside its VI's lock, and while one is
// disposed of: a comparison never reads a record being deleted.
std::mutex& RecordsLock() {
    static std::mutex lock;
    return lock;
}

// Null for a zero cookie as well as for one the jar does not know, so callers test only the
// pointer.
ZBObjRef* Lookup(ZBObjReference_t cookie) {
    ZBObjRef* ref = nullptr;
    if (!cookie || gZBObjRefJar.GetCookieInfo(cookie, &ref) != mgNoErr)
        return nullptr;
    return ref;
}

// The order of a VI's list: UID, sub-kind, index, flags.
struct ObjKey {
    int32_t uid;
    int32_t subKind;
    int32_t index;
    int32_t flags;
};

ObjKey KeyOf(ZBObjRef* ref) {
    return {ref->GetUID(), ref->GetObjSubKind(), ref->GetObjIndex(), static_cast<int32_t>(ref->GetObroFlags())};
}

// The first pair that differs decides. With equal UID and sub-kind, index 2 against index 7 stops
// at the third pair and gives -1; the flags count only when the other three are equal.
int32_t Compare(ObjKey const& a, ObjKey const& b) {
    int32_t const pairs[][2] = {{a.uid, b.uid}, {a.subKind, b.subKind}, {a.index, b.index}, {a.flags, b.flags}};
    for (auto const& p : pairs)
        if (p[0] != p[1])
            return p[0] < p[1] ? -1 : 1;
    return 0;
}

// Binary search for the new reference's place; cookies met that no longer
// resolve leave the list. The list's lock is held.
void InsertIntoList(VirtualInstrument* vi, ZBObjRef* ref) {
    GenericList<int32_t>& list = vi->ObjRefs().Cookies();
    auto const cookie = static_cast<int32_t>(ref->cookie);
    // Lists of this VI type are kept in order of arrival: the cookie goes to the end with no
    // search and no check for an equal key.
    if (vi->GetVIType() == VirtualInstrument::kPxCalleeVI) {
        list.Insert(cookie, GenericList<int32_t>::kEnd);
        return;
    }
    ObjKey const key = KeyOf(ref);
    int32_t lo = 0;
    int32_t hi = list.Size() - 1;
    while (lo <= hi) {
        int32_t const mid = lo + (hi - lo) / 2;
        ZBObjRef* const there = Lookup(static_cast<ZBObjReference_t>(list[mid]));
        // Deleting entry mid moves the later ones down by one, so hi drops too and lo stays. With
        // lo 0, hi 3 and a dead cookie at mid 1, the search goes on over 0 to 2, with mid 1 now
        // naming the next cookie.
        if (!there) {
            list.Delete(mid);
            --hi;
            continue;
        }
        int32_t const cmp = Compare(key, KeyOf(there));
        // An equal key is allowed unless the new reference has kObroKeep; the new cookie then
        // takes the index of the equal one, which keeps the list sorted.
        if (cmp == 0) {
            if (ref->GetObroFlags() & kObroKeep) {
                DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
                    << "ZBObjRefListFindWhereToInsert: reference is already in the objRefList!!!";
                return;
            }
            list.Insert(cookie, mid);
            return;
        }
        if (cmp < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // Here everything before lo sorts lower than the new key and everything from lo on sorts
    // higher. An empty list starts with hi at -1, skips the loop and inserts at 0.
    list.Insert(cookie, lo);
}

// The cookie's record gone for good.
void DisposeRecord(ZBObjRef* ref) {
    // Cookie and record go under one hold, so CompareZBObjRefs, which takes this lock and not the
    // list's, cannot resolve the cookie and then read freed memory.
    std::lock_guard<std::mutex> const hold(RecordsLock());
    gZBObjRefJar.DisposeCookie(ref->cookie);
    delete ref;
}

// The record, its cookie and its place in the VI's list.
MgErr MakeObjRef(VirtualInstrument* vi, int32_t uid, int32_t classId, uint32_t flags, int32_t index,
                 ZBObjSubKindEnum subKind, ZBObjRef** out) {
    *out = nullptr;
    if (!vi)
        return mgArgErr;
    ZBContext* const context = vi->GetContext();
    auto* const ref = new (std::nothrow) ZBObjRef(context ? &context->App() : nullptr, vi, uid, classId);
    if (!ref)
        return mFullErr;
    // Flags, index and sub-kind are set before the cookie exists: from then on others can resolve
    // the record, and the insertion reads these fields as its sort key.
    ref->SetObroFlags(flags);
    ref->SetObjIndex(index);
    ref->SetObjSubKind(subKind);
    ref->cookie = gZBObjRefJar.NewCookie(ref);
    // Nothing else knows the record yet, so a plain delete is enough; DisposeRecord would need a
    // cookie to retire.
    if (!ref->cookie) {
        delete ref;
        return mFullErr;
    }
    // ZBObjUIDGetImplicitControlRef calls in with this lock already held, so the lock must allow
    // its own thread to take it again.
    VIObjRefListLock const lock(vi->ObjRefs());
    InsertIntoList(vi, ref);
    *out = ref;
    return mgNoErr;
}

// The protocols' mappings learn of a new reference; no list lock held.
void AnnounceObjRef(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index, ZBObjSubKindEnum subKind,
                    ZBObjReference_t cookie, int32_t notifyPanels) {
    RTAddObjRefMapping(vi, uid, classId, index, subKind, cookie);
    if (notifyPanels)
        FPAddObjRefMapping(vi, uid, classId, index, subKind, cookie);
}

// Null for a missing record, one without an owner, and one owned by another application; the
// IsThisApp test is what makes the downcast valid.
ThisApp* LocalOwner(ZBObjRef* ref) {
    AppRefCore* const owner = ref ? ref->owner : nullptr;
    return owner && owner->IsThisApp() ? static_cast<ThisApp*>(owner) : nullptr;
}

// A kept reference reports success here and stays alive. Only the destroy path below, which
// ignores the flag, ends it.
MgErr ThisAppReleaseObjRef(ThisApp*, ZBObjRef* ref) {
    if (ref && (ref->GetObroFlags() & kObroKeep))
        return mgNoErr;
    return ObroReleaseCore(ref);
}

MgErr ThisAppDestroyObjRef(ThisApp*, ZBObjRef* ref) {
    return ObroReleaseCore(ref);
}

// The slot is written before queueing and is null when the allocation failed, which is reported as
// mFullErr. Otherwise the result is whatever the queue answers.
template <class Slot>
MgErr QueueObjCall(Slot** async, Slot* queued) {
    *async = queued;
    return queued ? SerializeVIServerCall::Queue(queued) : MgErr{mFullErr};
}

MgErr ThisAppObjAttrVector(ThisApp* app, ZBObjRef* ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                           PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex,
                           unsigned char* errText, PropAsyncRefBase** async, VIRefAttrPB* pb) {
    if (!ref)
        return kObroBadRefErr;
    SerializeVIServerCall const guard(classId, n, params);
    if (!guard.ShouldQueue())
        return ObjAttrVectorInternal(app, ref, classId, n, params, options, errCode, errIndex, errText, async, pb);
    if (!async)
        return kCannotWaitErr;
    // The queued call takes the cookie and not the record pointer, because the record may be
    // disposed of before the call runs.
    return QueueObjCall<PropAsyncRefBase>(async,
                                          new (std::nothrow) SerializeObjPropAsyncRef(
                                              app, classId, ref->cookie, n, params, options, errCode, errIndex,
                                              errText, pb));
}

MgErr ThisAppObjDoMethod(ThisApp* app, ZBObjRef* ref, int32_t classId, ZBMethCallRec const& call,
                         PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                         VIRefMethPB* pb) {
    if (!ref)
        return kObroBadRefErr;
    // Methods are judged by class and selector alone, where a property vector is judged by its
    // parameters. The rest follows the vector's path: run now, or queue if the caller can take an
    // async reference.
    SerializeVIServerCall const guard(classId, call.selector);
    if (!guard.ShouldQueue())
        return ObjDoMethodInternal(app, ref, classId, call, options, errText, async, pb);
    if (!async)
        return kCannotWaitErr;
    return QueueObjCall<MethAsyncRef>(
        async,
        new (std::nothrow) SerializeObjMethAsyncRef(app, classId, ref->cookie, call, options, errText, pb));
}

// A local caller is never refused. For others a missing application or context counts as a
// refusal, so the answer is yes unless a configuration is found with control properties enabled.
bool RemoteObjRefused(ThisApp* app, PropMethOptions const& options) {
    if (options.IsLocalCaller())
        return false;
    ZBContext* const context = app ? app->GetContext() : nullptr;
    return !context || context->Config().controlPropertiesEnabled == 0;
}

// The method as one observer's connection carries it.
MgErr ObserverMethodCall(VirtualInstrument* vi, FPObserver* observer, ZBObjRef* ref, int32_t classId,
                         ZBMethCallRec call, PropMethOptions const& options, MethAsyncRef** out) {
    *out = nullptr;
    Connection* const conn = observer->GetConnection();
    if (!conn)
        return kObroNoConnectionErr;
    // Not an error: an observer whose connection is not a server is passed over, and the caller's
    // walk continues with the next one.
    if (!conn->IsServer())
        return mgNoErr;
    // Only the built-in sub-panel insertion needs its parameters changed; every other method goes
    // out as given.
    if (call.kind != ZBMethCallRec::kBuiltIn || call.selector != kSubPanelInsertVIMethod)
        return SendObjMethod(observer, conn, vi, ref->cookie, classId, call, options, observer->Answers(), out);
    if (observer->IsRemotePanelObserver())
        return mgNoErr;
    // the VI reference of the second parameter goes as its host-side twin
    auto* const slot = call.paramCount > 1 && call.params ? static_cast<VIReference_t*>(call.params[1].data) : nullptr;
    VIReference_t const local = slot ? *slot : 0;
    // The call record is a copy, but its params still point at the caller's data. The twin is
    // therefore written only for the send and the local reference put back afterwards, so the next
    // observer in the walk starts from the local one again.
    VIReference_t const twin = RTRemoteVIRef(local);
    if (!twin)
        return kViroBadRefErr;
    *slot = twin;
    MgErr const err = SendObjMethod(observer, conn, vi, ref->cookie, classId, call, options, observer->Answers(), out);
    *slot = local;
    return err;
}

}  // namespace

ZBObjRef::ZBObjRef(AppRefCore* owner_, VirtualInstrument* vi, int32_t uid, int32_t classId_)
    : owner(owner_), classId(classId_), m_vi(vi), m_uid(uid) {}

MgErr ZBObjRefJarStart() {
    return gZBObjRefJar.Create();
}

void ZBObjRefJarStop() {
    gZBObjRefJar.Dispose();
}

// On failure a given out receives null, and a null out turns the call into a plain test of the
// cookie.
MgErr ZBObjRefResolve(ZBObjReference_t ref, ZBObjRef** out) {
    ZBObjRef* const found = Lookup(ref);
    if (out)
        *out = found;
    return found ? MgErr{mgNoErr} : MgErr{kObroBadRefErr};
}

bool IsLiveZBObjRef(ZBObjReference_t ref) {
    return ref && gZBObjRefJar.IsACookie(ref);
}

MgErr NewZBObjRef(VirtualInstrument* vi, int32_t uid, int32_t classId, uint32_t flags, int32_t index,
                  ZBObjSubKindEnum subKind, ZBObjRef** out, int32_t notifyPanels) {
    // Without a place for the result nothing is made, and the call still reports success.
    if (!out)
        return mgNoErr;
    if (MgErr err = MakeObjRef(vi, uid, classId, flags, index, subKind, out))
        return err;
    // MakeObjRef has let go of the list lock by now, as the announcement requires.
    AnnounceObjRef(vi, uid, classId, index, subKind, (*out)->cookie, notifyPanels);
    return mgNoErr;
}

MgErr ObroReleaseCore(ZBObjRef* ref) {
    if (!ref) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "ObroReleaseCore : Null obro";
        return mgArgErr;
    }
    // Copied first because the record is deleted below, while the log line and both mapping
    // removals still need the cookie.
    ZBObjReference_t const cookie = ref->cookie;
    if (VirtualInstrument* const vi = ref->GetOwnerVI()) {
        // The list lock spans the removal and the disposal, so a thread walking the list under it
        // never reads a record halfway gone. A cookie missing from the list is only logged; the
        // record is disposed of all the same.
        VIObjRefListLock const lock(vi->ObjRefs());
        if (!vi->ObjRefs().Cookies().FindAndDelete(static_cast<int32_t>(cookie)))
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "ObroReleaseCore: didn't find ref (" << DbgFmtCookie(cookie) << ") in "
                << vi->Identity().GetQualifiedPName() << "'s reflist!!";
        DisposeRecord(ref);
    } else {
        DisposeRecord(ref);
    }
    // The mappings are told after the list lock has been released, the same rule as for announcing
    // a new reference.
    FPRemoveObjRefMapping(cookie);
    RTRemoveObjRefMapping(cookie);
    return mgNoErr;
}

MgErr ZBObjRefReleaseAll(VirtualInstrument* vi) {
    if (!vi)
        return mgArgErr;
    // The walk uses a copy because destroying a reference takes its cookie out of the very list
    // being walked.
    std::vector<int32_t> cookies;
    {
        VIObjRefListLock const lock(vi->ObjRefs());
        GenericList<int32_t> const& list = vi->ObjRefs().Cookies();
        cookies.assign(list.begin(), list.end());
    }
    // Each cookie is resolved at its turn, so one that went away since the copy is skipped.
    // DestroyObjRef is used and not ReleaseObjRef, which would leave kept references alive.
    for (auto it = cookies.rbegin(); it != cookies.rend(); ++it)
        if (ZBObjRef* const ref = Lookup(static_cast<ZBObjReference_t>(*it)); ref && ref->owner)
            ref->owner->DestroyObjRef(ref);
    // Clears what the walk left behind: cookies that no longer resolved or whose record had no
    // owner.
    VIObjRefListLock const lock(vi->ObjRefs());
    vi->ObjRefs().Cookies().Clear();
    return mgNoErr;
}

MgErr ZBObjUIDGetImplicitControlRef(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index,
                                    ZBObjSubKindEnum subKind, ZBObjReference_t* out) {
    if (!out)
        return mgNoErr;
    *out = 0;
    if (!vi)
        return mgArgErr;
    ZBObjRef* made = nullptr;
    ZBObjReference_t cookie = 0;
    {
        // the look-up and the insertion under one hold, so that two threads
        // never make the same reference
        VIObjRefListLock const lock(vi->ObjRefs());
        GenericList<int32_t> const& list = vi->ObjRefs().Cookies();
        // A match needs the same UID, index and sub-kind and every bit of the implicit mask, so an
        // explicitly made reference to the same object is not handed out. A classId of 0 accepts
        // whatever class the record has.
        for (int32_t i = list.Size() - 1; i >= 0; --i) {
            ZBObjRef* const ref = Lookup(static_cast<ZBObjReference_t>(list[i]));
            if (ref && ref->GetUID() == uid && ref->GetObjIndex() == index && ref->GetObjSubKind() == subKind &&
                (ref->GetObroFlags() & kObroImplicitMask) == kObroImplicitMask &&
                (classId == 0 || ref->classId == classId)) {
                *out = ref->cookie;
                return mgNoErr;
            }
        }
        if (MgErr err = MakeObjRef(vi, uid, classId, kObroImplicitVI | kObroImplicitMask, index, subKind, &made))
            return err;
        // The cookie is copied while the lock is held; once it is released another thread may
        // dispose of the record, so made is not touched again.
        cookie = made->cookie;
    }
    AnnounceObjRef(vi, uid, classId, index, subKind, cookie, 1);
    *out = cookie;
    return mgNoErr;
}

MgErr ZBObjRefRelease(ZBObjReference_t cookie) {
    ZBObjRef* ref = nullptr;
    if (MgErr err = ZBObjRefResolve(cookie, &ref))
        return err;
    // Going through the owner lets its release rule apply, such as sparing kept references. A
    // record without an owner has no such rule and is disposed of at once.
    return ref->owner ? ref->owner->ReleaseObjRef(ref) : ObroReleaseCore(ref);
}

int32_t CompareZBObjRefs(ZBObjReference_t a, ZBObjReference_t b) {
    // Equal cookies match without a look-up, so even two zero or two stale cookies give 1.
    if (a == b)
        return 1;
    // Keeps both records from being deleted until the fields have been compared.
    std::lock_guard<std::mutex> const hold(RecordsLock());
    ZBObjRef* const ra = Lookup(a);
    ZBObjRef* const rb = Lookup(b);
    if (!LocalOwner(ra) || !LocalOwner(rb))
        return 0;
    // Class and flags play no part: an implicit and an explicit reference to the same object are
    // equal. UID 12 with index 0 and UID 12 with index 1 are not.
    return ra->GetOwnerVI() == rb->GetOwnerVI() && ra->GetUID() == rb->GetUID() &&
                   ra->GetObjSubKind() == rb->GetObjSubKind() && ra->GetObjIndex() == rb->GetObjIndex()
               ? 1
               : 0;
}

MgErr ZBObjRefAttrVector(ZBObjReference_t cookie, int32_t classId, uint32_t n, ZBObjParamRec* params,
                         PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex, unsigned char* errText,
                         PropAsyncRefBase** async, VIRefAttrPB* pb) {
    int32_t code = 0;
    uint32_t index = 0;
    unsigned char local[256];
    unsigned char* const text = errText ? errText : local;
    text[0] = 0;
    errCode = errCode ? errCode : &code;
    errIndex = errIndex ? errIndex : &index;
    *errCode = 0;
    *errIndex = 0;
    if (async)
        *async = nullptr;
    ZBObjRef* ref = nullptr;
    if (MgErr err = ZBObjRefResolve(cookie, &ref))
        return err;
    // A marked record still resolves but is treated like a dead cookie.
    if ((ref->GetObroFlags() & kObroMarked) || !ref->owner)
        return kObroBadRefErr;
    MgErr const err = ref->owner->ObjAttrVector(ref, classId, n, params, options, errCode, errIndex, text, async, pb);
    // A call in progress has yet to fill its gets, so the data is reset only on a real failure.
    if (err != mgNoErr && err != kAsyncInProgress)
        FreeParamData(params, 0, static_cast<int32_t>(n));
    return err;
}

MgErr ZBObjRefDoMethod(ZBObjReference_t cookie, int32_t classId, ZBMethCallRec* call, PropMethOptions const& options,
                       unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb) {
    unsigned char local[256];
    unsigned char* const text = errText ? errText : local;
    text[0] = 0;
    if (async)
        *async = nullptr;
    ZBObjRef* ref = nullptr;
    if (MgErr err = ZBObjRefResolve(cookie, &ref))
        return err;
    if ((ref->GetObroFlags() & kObroMarked) || !ref->owner || !call)
        return kObroBadRefErr;
    // The call is handed on by reference, so its parameter records are the caller's own, and the
    // reset below works on those.
    MgErr const err = ref->owner->ObjDoMethod(ref, classId, *call, options, text, async, pb);
    if (err != mgNoErr && err != kAsyncInProgress) {
        FreeParamData(call->params, 0, static_cast<int32_t>(call->paramCount));
        AddErrNameLine(text, true, nullptr);
    }
    return err;
}

MgErr ObjAttrVectorInternal(ThisApp* app, ZBObjRef* ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                            PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex,
                            unsigned char* errText, PropAsyncRefBase** async, VIRefAttrPB*) {
    if (RemoteObjRefused(app, options)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "ThisApp::ObjAttrVectorInternal : A remote app tried to do a forbidden obj attrVector!!";
        return kDispRemoteRefusedErr;
    }
    int32_t code = 0;
    uint32_t index = 0;
    errCode = errCode ? errCode : &code;
    errIndex = errIndex ? errIndex : &index;
    *errCode = 0;
    *errIndex = 0;
    if (errText)
        errText[0] = 0;
    VirtualInstrument* const vi = ref->GetOwnerVI();
    bool hasSets = false;
    bool hasGets = false;
    // The conditional names one of the two flags, and the assignment sets that one. A set followed
    // by a get turns both on; null params leave both off.
    for (uint32_t i = 0; params && i < n; ++i)
        ((params[i].flags & ZBObjParamRec::kGet) ? hasGets : hasSets) = true;
    // the walks hold the observer-list lock; the observers only queue
    std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
    bool someSilent = false;
    for (FPObserver* o = vi ? vi->GetLocalObserver() : nullptr; o; o = o->next)
        someSilent = someSilent || !o->Answers();
    // observers whose answers do not come back receive the sets only
    std::vector<ZBObjParamRec> setsOnly;
    // The copy is made only for a mixed vector with a silent observer. Nulling data in the copy
    // leaves the caller's records whole for the observers that do answer.
    if (hasSets && hasGets && someSilent) {
        setsOnly.assign(params, params + n);
        for (ZBObjParamRec& p : setsOnly)
            if (p.flags & ZBObjParamRec::kGet)
                p.data = nullptr;
    }
    MgErr result = mgNoErr;
    bool pending = false;
    for (FPObserver* o = vi ? vi->GetLocalObserver() : nullptr; o; o = o->next) {
        // For a vector of one set and one get, an answering observer receives params, and a silent
        // one receives the copy, whose get has null data.
        ZBObjParamRec* const given = o->Answers() || setsOnly.empty() ? params : setsOnly.data();
        PropAsyncRefBase* made = nullptr;
        MgErr const err = o->SendAttrVector(app, vi, ref->cookie, classId, n, given, options, &made, errCode,
                                            errIndex, errText);
        if (made && async) {
            if (*async)
                DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
                    << "ThisApp::ObjAttrVectorInternal : *arOut is not NULL";
            *async = made;
        }
        // A pending answer is remembered and the walk goes on; a real error ends it, and the
        // observers after that one receive nothing.
        if (err == kAsyncInProgress) {
            pending = true;
        } else if (err != mgNoErr) {
            result = err;
            break;
        }
    }
    // An error outranks a pending answer: if the first observer is in progress and the second
    // fails, the caller gets the failure.
    return result ? result : pending ? MgErr{kAsyncInProgress} : MgErr{mgNoErr};
}

MgErr ObjDoMethodInternal(ThisApp* app, ZBObjRef* ref, int32_t classId, ZBMethCallRec const& call,
                          PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                          VIRefMethPB*) {
    // A remote caller must pass two tests: the context's switch, and the method's own descriptor,
    // which can bar it from remote use even when the switch is on.
    if (!options.IsLocalCaller() &&
        (RemoteObjRefused(app, options) || MethTestFlags(classId, call.selector, 0, kZBDescNotRemote))) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "ThisApp::ObjDoMethodInternal : A remote app tried to do an obj method (which is forbidden!!)";
        return kDispRemoteRefusedErr;
    }
    if (errText)
        errText[0] = 0;
    if (async)
        *async = nullptr;
    VirtualInstrument* const vi = ref->GetOwnerVI();
    MgErr result = mgNoErr;
    std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
    for (FPObserver* o = vi ? vi->GetLocalObserver() : nullptr; o; o = o->next) {
        // Methods go only to observers that publish data to a remote side; with none of them the
        // result stays mgNoErr.
        if (!o->IsPublishingDataToRemoteObserver())
            continue;
        MethAsyncRef* made = nullptr;
        result = ObserverMethodCall(vi, o, ref, classId, call, options, &made);
        if (made && async) {
            if (*async)
                DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
                    << "ThisApp::ObjDoMethodInternal: *arOut is not NULL";
            *async = made;
        }
        // The first real error returns at once, so later observers are not sent the method.
        if (result != mgNoErr && result != kAsyncInProgress)
            return result;
    }
    return result;
}

// Until this has run, these handlers are not reached through ThisApp's hooks, so it belongs before
// the first object call on the local application.
void InstallObjRefDispatch() {
    ThisAppHooks& hooks = GetThisAppHooks();
    hooks.objAttrVector.store(ThisAppObjAttrVector);
    hooks.objDoMethod.store(ThisAppObjDoMethod);
    hooks.releaseObjRef.store(ThisAppReleaseObjRef);
    hooks.destroyObjRef.store(ThisAppDestroyObjRef);
}
