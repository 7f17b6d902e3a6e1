#include "execsupp/RefObjList.h"

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/TDServices.h"

MgErr CopyRsrcObjNameToStr(MagicCookie_t const* refnum, LStrHandle* name, int32_t) {
    if (!refnum || !name)
        return mgArgErr;
    if (*name)
        DSDisposeHandle(reinterpret_cast<UHandle>(*name));
    *name = nullptr;
    return mgNoErr;
}

void InstallRefObjListServices() {
    GetTDServices().copyRefObjName = CopyRsrcObjNameToStr;
}
