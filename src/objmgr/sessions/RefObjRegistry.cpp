/*
 * Keeps refnum records in two sorted vectors, searched by name, and in two hash maps that
 * translate between cookie and record. Find-or-add builds a candidate record first, then searches
 * the list for its kind under the lock and either discards the candidate or inserts it where the
 * search ended. Removal and shutdown take a record out of its list and both maps before freeing
 * it. Lookups hand out bare pointers, so a caller that goes on using one must hold the recursive
 * lock around both the lookup and the use.
 */
#include "objmgr/sessions/RefObjRegistry.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <unordered_map>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "manager/threads/CookieJar.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/sessions/GenericSessions.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kUnnamedPrefix[] = "_unnamedTask<";
constexpr int32_t kLongestKindName = 252;

using RefObjList = std::vector<GenericRefObject*>;

// Ids are drawn from one 32-bit counter that skips 0 and live values: a value
// comes back only after the counter has gone all the way round.
struct Registry {
    // The two maps are inverses of each other, and a record in them also stands in exactly one
    // list; code that adds or removes a record must update all three under the lock.
    std::unordered_map<uint32_t, GenericRefObject*> live;
    std::unordered_map<GenericRefObject const*, uint32_t> ids;
    RefObjList instruments;  // IVI and VISA
    RefObjList userKinds;
    uint32_t next = kMCFirstValidCookie;

    uint32_t NewCookie() {
        // After 0xFFFFFFFF is issued the counter wraps to 0, so the next call steps to 1, or to 2
        // if 1 is still live.
        while (next == 0 || live.count(next))
            ++next;
        return next++;
    }
    RefObjList& ListOf(int32_t kind) { return kind == kRefObjUserKind ? userKinds : instruments; }
};

// Never destroyed: records still live at exit stay reachable, and nothing
// frees them after the memory manager has gone.
Registry& TheRegistry() {
    static Registry* const r = new Registry;
    return *r;
}

void DisposeLStr(LStrHandle h) {
    if (h)
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

MgErr CopyLStr(LStrHandle src, LStrHandle* dst) {
    *dst = nullptr;
    // An empty source leaves a null handle and counts as success, so no name and an empty name are
    // stored alike.
    if (LHStrLen(src) == 0)
        return mgNoErr;
    return LStrFromPtr(dst, LHStrLen(src), LStrBuf(*src));
}

// The kind name of a user-defined refnum's id; none when it has none or has
// more than kLongestKindName characters.
MgErr KindNameOf(TDROMId const& id, LStrHandle* out) {
    *out = nullptr;
    auto const* ud = dynamic_cast<TDUserDefinedRIDoImp const*>(id.GetTDOMIdImpPtr().get());
    char const* const text = ud ? ud->GetUserDefinedKind() : nullptr;
    size_t const n = text ? std::strlen(text) : 0;
    // A kind name that is too long is no error: the record gets a null class name and sorts as if
    // its kind had none.
    if (n == 0 || n > static_cast<size_t>(kLongestKindName))
        return mgNoErr;
    return LStrFromPtr(out, static_cast<int32_t>(n), text);
}

void FreeObject(GenericRefObject* obj) {
    DisposeLStr(obj->name);
    DisposeLStr(obj->className);
    DisposeLStr(obj->keptData);
    if (obj->session)
        DSDisposePtr(reinterpret_cast<UPtr>(obj->session));
    delete obj;
}

int32_t Sign(int32_t v) {
    return (v > 0) - (v < 0);
}

int32_t CmpNames(LStrHandle a, LStrHandle b, bool ignoreCase) {
    int32_t const na = LHStrLen(a), nb = LHStrLen(b);
    // A handle is dereferenced only when its length is nonzero, so null handles compare as empty
    // strings.
    void const* const pa = na ? static_cast<void const*>(LStrBuf(*a)) : "";
    void const* const pb = nb ? static_cast<void const*>(LStrBuf(*b)) : "";
    return Sign(ignoreCase ? PtrLenStrCaseCmp(pa, na, pb, nb) : PtrLenStrCmp(pa, na, pb, nb));
}

// The kind of the refnum type's records; 0 for another type.
int32_t KindOf(TDR const& type) {
    if (type.IsAnyUserDefinedRefKind())
        return kRefObjUserKind;
    if (type.IsVisaRef())
        return kRefObjVisaKind;
    if (type.IsIVIRef())
        return kRefObjIVIKind;
    return 0;
}

// Takes the registry's lock for the scope when asked.
class OptionalLock {
public:
    // A null mutex records that nothing was taken, so the destructor releases only what the
    // constructor acquired.
    explicit OptionalLock(bool take) : m_mutex(take ? RefObjMutex() : nullptr) {
        if (m_mutex)
            ThMutexAcquire(m_mutex);
    }
    ~OptionalLock() {
        if (m_mutex)
            ThMutexRelease(m_mutex);
    }
    OptionalLock(OptionalLock const&) = delete;
    OptionalLock& operator=(OptionalLock const&) = delete;

private:
    ThMutex m_mutex;
};

MgErr FindOrAddKind(LStrHandle name, uint32_t* refnum, int32_t kind, TDROMId const& id, bool createForEmpty,
                    bool lock, ZBContext* context) {
    if (!refnum)
        return mgArgErr;
    if (LHStrLen(name) == 0 && !createForEmpty) {
        *refnum = 0;
        return mgNoErr;
    }
    // The candidate serves as search key and, if nothing matches, as the new record. Building it
    // before the lock is taken keeps its allocations out of the locked section.
    auto* candidate = new (std::nothrow) GenericRefObject;
    if (!candidate)
        return mFullErr;
    candidate->kind = kind;
    // Instrument records carry no context and are shared between contexts; user-defined records
    // with equal names stay separate for each context.
    candidate->context = kind == kRefObjUserKind ? context : nullptr;
    MgErr err = CopyLStr(name, &candidate->name);
    if (!err && kind == kRefObjUserKind) {
        candidate->objectId = id;
        err = KindNameOf(id, &candidate->className);
    }
    if (err) {
        FreeObject(candidate);
        return mFullErr;
    }

    OptionalLock const held(lock);
    Registry& r = TheRegistry();
    RefObjList& list = r.ListOf(kind);
    size_t lo = 0, hi = list.size();
    GenericRefObject* found = nullptr;
    // Binary search that ends with lo at the insertion point. With "a", "c", "e" listed and "d"
    // sought, mid 1 gives lo 2, mid 2 gives hi 2, and "d" goes in at 2, before "e". An unnamed
    // candidate compares below whatever is listed, so it never matches and lands at the front.
    while (lo < hi && !found) {
        size_t const mid = lo + (hi - lo) / 2;
        int32_t const c = RefObjCompare(*candidate, *list[mid]);
        if (c == 0)
            found = list[mid];
        else if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (found) {
        // The listed record wins unchanged: the id and context passed in are dropped with the
        // candidate.
        FreeObject(candidate);
    } else {
        uint32_t const cookie = r.NewCookie();
        try {
            list.insert(list.begin() + static_cast<ptrdiff_t>(lo), candidate);
            r.live.emplace(cookie, candidate);
            r.ids.emplace(candidate, cookie);
        } catch (std::bad_alloc const&) {
            // The failure may have come at any of the three insertions, so the undo tolerates
            // steps that never happened: removing an absent candidate or erasing an absent cookie
            // does nothing.
            list.erase(std::remove(list.begin(), list.end(), candidate), list.end());
            r.live.erase(cookie);
            FreeObject(candidate);
            return mFullErr;
        }
        found = candidate;
    }
    // Counts for found and new instrument records alike, while the lock is still held if this call
    // took it.
    if (kind != kRefObjUserKind)
        RefObjOpenCountUp(found);
    *refnum = r.ids.at(found);
    return mgNoErr;
}

}  // namespace

ThMutex RefObjMutex() {
    static ThMutex const mutex = ThMutexCreateForProcess("RefObjMutex");
    return mutex;
}

void RefObjInit() {
    RefObjMutex();
}

void RefObjUnInit() {
    RefObjLock const lock;
    Registry& r = TheRegistry();
    for (RefObjList* list : {&r.userKinds, &r.instruments}) {
        while (!list->empty()) {
            GenericRefObject* const obj = list->back();
            list->pop_back();
            // The cookie is reachable only through the record's entry in ids, so live must be
            // erased before ids.
            r.live.erase(r.ids.at(obj));
            r.ids.erase(obj);
            FreeObject(obj);
        }
    }
}

RefObjLock::RefObjLock() {
    ThMutexAcquire(RefObjMutex());
}

RefObjLock::~RefObjLock() {
    ThMutexRelease(RefObjMutex());
}

bool RefObjNameIsUnnamed(LStrHandle name) {
    int32_t const n = LHStrLen(name);
    constexpr int32_t kPrefix = sizeof kUnnamedPrefix - 1;
    // The prefix is 13 characters long; the length test comes first so that a shorter name is not
    // read past its end.
    return n == 0 || (n >= kPrefix && PtrLenStrCaseCmp(LStrBuf(*name), kPrefix, kUnnamedPrefix, kPrefix) == 0);
}

int32_t RefObjCompare(GenericRefObject const& candidate, GenericRefObject const& listed) {
    // This makes the order one-sided: two unnamed records are never equal, which is why each
    // unnamed request yields a record of its own.
    if (LHStrLen(candidate.name) == 0)
        return -1;
    if (int32_t const c = CmpNames(candidate.name, listed.name, true))
        return c;
    if (candidate.kind != kRefObjUserKind) {
        if (candidate.kind != listed.kind)
            return Sign(candidate.kind - listed.kind);
        // The names already match ignoring case here, so "DMM" and "dmm" become two IVI records
        // but a single VISA record.
        return candidate.kind == kRefObjIVIKind ? CmpNames(candidate.name, listed.name, false) : 0;
    }
    if (int32_t const c = CmpNames(candidate.className, listed.className, true))
        return c;
    // Contexts by their address: any strict order keeps the search sound.
    std::less<ZBContext const*> const before;
    if (before(candidate.context, listed.context))
        return -1;
    return before(listed.context, candidate.context) ? 1 : 0;
}

MgErr RefObjFindOrAdd(LStrHandle name, uint32_t* refnum, TDR const& type, bool createForEmpty, bool lock,
                      ZBContext* context) {
    // Tested before the type, so a missing name gives refnum 0 and success even for a type that
    // has no records here.
    if (LHStrLen(name) == 0 && !createForEmpty) {
        if (refnum)
            *refnum = 0;
        return refnum ? mgNoErr : mgArgErr;
    }
    int32_t const kind = KindOf(type);
    if (!kind)
        return mgArgErr;
    TDROMId const id = kind == kRefObjUserKind ? GMRefnumTypeId(type) : TDROMId();
    return FindOrAddKind(name, refnum, kind, id, createForEmpty, lock, context);
}

MgErr RefObjAddByName(LStrHandle name, uint32_t* refnum, TDROMId const& id, ZBContext* context) {
    return FindOrAddKind(name, refnum, kRefObjUserKind, id, true, true, context);
}

GenericRefObject* RefObjFindIndex(uint32_t refnum) {
    // This lock ends on return; the pointer stays protected only if the caller holds an outer lock
    // of its own.
    RefObjLock const lock;
    Registry const& r = TheRegistry();
    auto const it = r.live.find(refnum);
    return it == r.live.end() ? nullptr : it->second;
}

MgErr RefObjRemove(uint32_t refnum) {
    RefObjLock const lock;
    Registry& r = TheRegistry();
    auto const it = r.live.find(refnum);
    if (it == r.live.end())
        return mgArgErr;
    GenericRefObject* const obj = it->second;
    // The list is chosen from the record's kind, so this must precede the free.
    RefObjList& list = r.ListOf(obj->kind);
    list.erase(std::find(list.begin(), list.end(), obj));
    r.live.erase(it);
    r.ids.erase(obj);
    FreeObject(obj);
    return mgNoErr;
}

int32_t RefObjListCount(int32_t selector) {
    RefObjLock const lock;
    Registry& r = TheRegistry();
    // Any nonzero selector means the instrument list, so IVI and VISA records are counted
    // together.
    return static_cast<int32_t>((selector ? r.instruments : r.userKinds).size());
}

GenericRefObject* RefObjListItem(int32_t index, int32_t selector) {
    {
        RefObjLock const lock;
        Registry& r = TheRegistry();
        RefObjList const& list = selector ? r.instruments : r.userKinds;
        if (index >= 0 && static_cast<size_t>(index) < list.size())
            return list[static_cast<size_t>(index)];
    }
    DebugStream("objmgr/sessions/RefObjRegistry", __LINE__, _rcsid_, kDWarn) << "Invalid position in list";
    return nullptr;
}

MgErr RefObjSetSession(uint32_t refnum, uint32_t session) {
    RefObjLock const lock;
    // Takes the lock a second time, which works because the mutex is recursive for its owner.
    GenericRefObject* const obj = RefObjFindIndex(refnum);
    if (!obj || obj->kind == kRefObjUserKind)
        return mgArgErr;
    if (!session) {
        if (obj->session)
            DSDisposePtr(reinterpret_cast<UPtr>(obj->session));
        // No session is represented by a null block, not by a stored 0; lookups by session word
        // test the pointer first.
        obj->session = nullptr;
        return mgNoErr;
    }
    if (!obj->session)
        obj->session = reinterpret_cast<uint32_t*>(DSNewPClr(sizeof(uint32_t)));
    if (!obj->session)
        return mFullErr;
    *obj->session = session;
    return mgNoErr;
}

void RefObjOpenCountUp(GenericRefObject* obj) {
    obj->openCount.fetch_add(1);
}

void RefObjOpenCountDown(GenericRefObject* obj) {
    int32_t n = obj->openCount.load();
    // A failed exchange reloads n, so the test against 0 is repeated with the current count and
    // concurrent calls cannot push it below 0.
    while (n > 0 && !obj->openCount.compare_exchange_weak(n, n - 1)) {
    }
}

int32_t RefObjOpenCount(GenericRefObject const* obj) {
    return obj->openCount.load();
}

MgErr SesnToCookieCore(uint32_t session, TDROMId const& id, uint32_t* refnum) {
    if (!refnum)
        return mgArgErr;
    RefObjLock const lock;
    // Scans the whole map in no particular order, so if two records share the word and the id,
    // either may be returned. Records without a session or an id are passed over, and the output
    // is left untouched when none matches.
    for (auto const& [cookie, obj] : TheRegistry().live) {
        if (obj->session && *obj->session == session && !obj->objectId.IsNull() &&
            obj->objectId.RIDoCmpStrict(id) == 0) {
            *refnum = cookie;
            return mgNoErr;
        }
    }
    return mgArgErr;
}
