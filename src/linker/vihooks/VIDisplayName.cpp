#include "linker/vihooks/VIDisplayName.h"

#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "vi/VirtualInstrument.h"

MgErr SetDisplayName(VirtualInstrument* vi, unsigned char const* name, int32_t* changed) {
    if (changed)
        *changed = 0;
    if (!vi)
        return mgArgErr;
    UHandle h = vi->GetDisplayName();
    if (!name) {
        if (!h)
            return mgNoErr;
        DSDisposeHandle(h);
        vi->SetDisplayNameHandle(nullptr);
    } else {
        uint32_t const size = uint32_t{name[0]} + 1;
        if (h && static_cast<uint32_t>(DSGetHandleSize(h)) >= size && std::memcmp(*h, name, size) == 0)
            return mgNoErr;
        if (!h) {
            h = DSNewHandle(size);
            if (!h)
                return mFullErr;
            vi->SetDisplayNameHandle(h);
        } else if (MgErr err = DSSetHandleSize(h, size)) {
            return err;
        }
        std::memcpy(*h, name, size);
    }
    if (changed)
        *changed = 1;
    return mgNoErr;
}
