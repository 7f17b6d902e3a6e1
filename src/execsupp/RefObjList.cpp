#include "execsupp/RefObjList.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "context/app/UnknownContext.h"
#include "data/flatten/RefnumFlattenHooks.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "manager/threads/ThreadManager.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "typedesc/core/TDServices.h"

namespace {

// The objects by name, one list per family, under the ref-object lock.
struct RefObjLists {
    RefObjLists() { ThMutexCreate(&mutex, "RefObjMutex"); }
    ThMutex mutex = nullptr;
    std::map<std::string, uint32_t> visa;
    uint32_t lastRefnum = 0;
};

RefObjLists& TheLists() {
    static RefObjLists s_lists;
    return s_lists;
}

// The list of the instrument sessions' names; null for another family.
std::map<std::string, uint32_t>* ListOf(TDR const& type) {
    if (type.IsVisaRef() || type.IsIVIRef())
        return &TheLists().visa;
    return nullptr;
}

// The name of the object the refnum at datum names, for the flattening of
// refnum tags; none for a null datum.
template <class Use>
auto WithNameOf(void const* datum, Use use) {
    MagicCookie_t refnum = 0;
    if (datum)
        std::memcpy(&refnum, datum, sizeof refnum);
    RefObjLock const lock;
    GenericRefObject const* const obj = datum ? RefObjFindIndex(refnum) : nullptr;
    return use(obj && obj->name ? *obj->name : nullptr);
}

}  // namespace

MgErr CopyRsrcObjNameToStr(MagicCookie_t const* refnum, LStrHandle* name, int32_t size) {
    if (!refnum || !name)
        return mgArgErr;
    {
        RefObjLock const lock;
        if (GenericRefObject const* obj = RefObjFindIndex(*refnum); obj && LHStrLen(obj->name)) {
            int32_t const n = size < 0 ? LHStrLen(obj->name) : std::min(size, LHStrLen(obj->name));
            return LStrFromPtr(name, n, LStrBuf(*obj->name));
        }
    }
    if (*name)
        DSDisposeHandle(reinterpret_cast<UHandle>(*name));
    *name = nullptr;
    return mgNoErr;
}

MgErr RefObjFindByName(LStrHandle name, void* refnum, TDR const& type, ZBContext* context) {
    uint32_t cookie = 0;
    if (LHStrLen(name) > 0 && type.IsAnyUserDefinedRefKind()) {
        // The records of the generic kinds, which hold their sessions.
        if (MgErr err = RefObjAddByName(name, &cookie, GMRefnumTypeId(type), context))
            return err;
    } else if (LHStrLen(name) > 0) {
        std::map<std::string, uint32_t>* const list = ListOf(type);
        if (!list)
            return mgArgErr;
        RefObjLists& lists = TheLists();
        ThMutexLock lock(lists.mutex);
        std::string const key(reinterpret_cast<char const*>(LStrBuf(*name)), static_cast<size_t>(LHStrLen(name)));
        auto const found = list->find(key);
        if (found != list->end()) {
            cookie = found->second;
        } else {
            cookie = ++lists.lastRefnum;
            list->emplace(key, cookie);
        }
    }
    if (refnum)
        std::memcpy(refnum, &cookie, sizeof cookie);
    return mgNoErr;
}

void InstallRefObjListServices() {
    TDServices& services = GetTDServices();
    services.copyRefObjName = CopyRsrcObjNameToStr;
    services.findRefnumByName = [](LStrHandle name, void* refnum, TDR const& type) {
        return RefObjFindByName(name, refnum, type, *gUnknownZBContext);
    };
    // A new session of the user-defined kind for a 32-bit value converted
    // into its refnum, in the context used where none is known.
    services.registerUserDefinedSession = [](uint32_t value, void* dstRefnum, TDR const& dst) {
        return GMRegisterSesnPrivate(nullptr, value, nullptr, static_cast<uint32_t*>(dstRefnum), dst, 0,
                                     *gUnknownZBContext);
    };
    RefnumFlattenHooks hooks = GetRefnumFlattenHooks();
    hooks.nameLength = [](void const* datum) { return WithNameOf(datum, [](LStr const* name) { return LStrLen(name); }); };
    hooks.writeName = [](void const* datum, BinDataWriter* writer) {
        WithNameOf(datum, [writer](LStr const* name) { return writer->WriteLStr(name); });
    };
    SetRefnumFlattenHooks(hooks);
}
