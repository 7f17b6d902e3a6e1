#include "data/DataTDServices.h"

#include "data/PathCopy.h"
#include "data/StringCopy.h"
#include "manager/app/GenCallbackSlots.h"
#include "typedesc/core/TDServices.h"

void InstallDataTDServices() {
    TDServices& services = GetTDServices();
    services.copyLStr = CopyLStr;
    services.copyBndFixString = CopyBndFixString;
    services.copySString = CopySString;
    services.copySBndFixString = CopySBndFixString;
    services.copyPath = CopyPath;
}

#define ZB_DATA_SLOT(number, routine) {number, #routine, reinterpret_cast<uintptr_t>(&routine)}

MgErr InstallDataGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {
        ZB_DATA_SLOT(539, CopyLStr),         ZB_DATA_SLOT(540, CopySString),
        ZB_DATA_SLOT(541, CopyPath),         ZB_DATA_SLOT(544, CopyBndFixString),
        ZB_DATA_SLOT(545, CopySBndFixString),
    };
    for (GenCallbackSlot const& s : kSlots)
        if (MgErr err = InstallGenCallbackSlot(s.slot, s.name, s.address))
            return err;
    return mgNoErr;
}

#undef ZB_DATA_SLOT
