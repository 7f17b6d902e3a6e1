#include "execsupp/RefObjects.h"

#include <cstdint>
#include <cstring>

#include "context/app/UnknownContext.h"
#include "manager/text/StringLStr.h"
#include "typedesc/core/TDServices.h"

MgErr RefObjFindByName(LStrHandle name, void* refnum, TDR const&, ZBContext*) {
    if (LHStrLen(name) == 0) {
        uint32_t const none = 0;
        if (refnum)
            std::memcpy(refnum, &none, sizeof none);
        return mgNoErr;
    }
    return mgNotSupported;
}

void InstallRefObjTDServices() {
    GetTDServices().findRefnumByName = [](LStrHandle name, void* refnum, TDR const& type) {
        return RefObjFindByName(name, refnum, type, *gUnknownZBContext);
    };
}
