#include "execsupp/RefObjList.h"

#include <cstring>

#include "context/app/UnknownContext.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "typedesc/core/TDServices.h"

MgErr CopyRsrcObjNameToStr(MagicCookie_t const* refnum, LStrHandle* name, int32_t) {
    if (!refnum || !name)
        return mgArgErr;
    if (*name)
        DSDisposeHandle(reinterpret_cast<UHandle>(*name));
    *name = nullptr;
    return mgNoErr;
}

MgErr RefObjFindByName(LStrHandle name, void* refnum, TDR const&, ZBContext*) {
    if (LHStrLen(name) == 0) {
        uint32_t const none = 0;
        if (refnum)
            std::memcpy(refnum, &none, sizeof none);
        return mgNoErr;
    }
    return mgNotSupported;
}

void InstallRefObjListServices() {
    TDServices& services = GetTDServices();
    services.copyRefObjName = CopyRsrcObjNameToStr;
    services.findRefnumByName = [](LStrHandle name, void* refnum, TDR const& type) {
        return RefObjFindByName(name, refnum, type, *gUnknownZBContext);
    };
}
