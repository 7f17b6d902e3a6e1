#include "execsupp/RefObjList.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "context/app/UnknownContext.h"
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
}
