#include "objmgr/sessions/RefObjRegistry.h"

#include <cstring>
#include <map>
#include <new>
#include <string>
#include <unordered_map>

#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "manager/threads/CookieJar.h"
#include "objmgr/core/GenericRefObject.h"
#include "typedesc/refnum/TDIORIDo.h"

namespace {

constexpr char kUnnamedPrefix[] = "_unnamedTask<";

// Cookies are drawn from one 32-bit counter that skips 0 and live values:
// a value comes back only after the counter has gone all the way round, so
// a stale refnum does not name a later record.
struct Registry {
    std::unordered_map<uint32_t, GenericRefObject*> live;
    std::map<std::string, uint32_t> byName;
    uint32_t next = kMCFirstValidCookie;

    uint32_t NewCookie() {
        while (next == 0 || live.count(next))
            ++next;
        return next++;
    }
};

// Never destroyed: records still live at exit stay reachable, and nothing
// frees them after the memory manager has gone.
Registry& TheRegistry() {
    static Registry* const r = new Registry;
    return *r;
}

std::string NameText(LStrHandle name) {
    return std::string(reinterpret_cast<char const*>(LStrBuf(*name)), static_cast<size_t>(LHStrLen(name)));
}

void DisposeLStr(LStrHandle h) {
    if (h)
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

MgErr CopyLStr(LStrHandle src, LStrHandle* dst) {
    *dst = nullptr;
    if (LHStrLen(src) == 0)
        return mgNoErr;
    return LStrFromPtr(dst, LHStrLen(src), LStrBuf(*src));
}

// The I/O class text of the id, none for an id without one.
MgErr ClassNameOf(TDROMId const& id, LStrHandle* out) {
    *out = nullptr;
    auto const* io = dynamic_cast<TDIOBaseRIDoImp const*>(id.GetTDOMIdImpPtr().get());
    char const* const text = io ? io->GetIOClass() : nullptr;
    if (!text || !*text)
        return mgNoErr;
    return LStrFromPtr(out, static_cast<int32_t>(std::strlen(text)), text);
}

void FreeObject(GenericRefObject* obj) {
    DisposeLStr(obj->name);
    DisposeLStr(obj->className);
    DisposeLStr(obj->keptData);
    if (obj->session)
        DSDisposePtr(reinterpret_cast<UPtr>(obj->session));
    delete obj;
}

}  // namespace

ThMutex RefObjMutex() {
    static ThMutex const mutex = [] {
        ThMutex m = nullptr;
        ThMutexCreate(&m, "RefObjMutex");
        return m;
    }();
    return mutex;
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
    return n == 0 || (n >= kPrefix && std::memcmp(LStrBuf(*name), kUnnamedPrefix, kPrefix) == 0);
}

MgErr RefObjAddByName(LStrHandle name, uint32_t* refnum, TDROMId const& id, ZBContext* context) {
    if (!refnum)
        return mgArgErr;
    RefObjLock const lock;
    Registry& r = TheRegistry();
    bool const named = !RefObjNameIsUnnamed(name);
    if (named) {
        auto const it = r.byName.find(NameText(name));
        if (it != r.byName.end()) {
            *refnum = it->second;
            return mgNoErr;
        }
    }
    auto* obj = new (std::nothrow) GenericRefObject;
    if (!obj)
        return mFullErr;
    obj->objectId = TDROMId();
    obj->context = context;
    MgErr err = CopyLStr(name, &obj->name);
    if (!err)
        err = ClassNameOf(id, &obj->className);
    if (err) {
        FreeObject(obj);
        return err;
    }
    uint32_t const cookie = r.NewCookie();
    try {
        r.live.emplace(cookie, obj);
        if (named)
            r.byName.emplace(NameText(name), cookie);
    } catch (std::bad_alloc const&) {
        r.live.erase(cookie);
        FreeObject(obj);
        return mFullErr;
    }
    *refnum = cookie;
    return mgNoErr;
}

GenericRefObject* RefObjFindIndex(uint32_t refnum) {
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
    r.live.erase(it);
    if (!RefObjNameIsUnnamed(obj->name))
        r.byName.erase(NameText(obj->name));
    FreeObject(obj);
    return mgNoErr;
}

int32_t RefObjListCount() {
    RefObjLock const lock;
    return static_cast<int32_t>(TheRegistry().live.size());
}

MgErr SesnToCookieCore(uint32_t session, TDROMId const& id, uint32_t* refnum) {
    if (!refnum)
        return mgArgErr;
    RefObjLock const lock;
    for (auto const& [cookie, obj] : TheRegistry().live) {
        if (obj->session && *obj->session == session && !obj->objectId.IsNull() &&
            obj->objectId.RIDoCmpStrict(id) == 0) {
            *refnum = cookie;
            return mgNoErr;
        }
    }
    return mgArgErr;
}
