#include "server/vis/app/AppVINameLists.h"

#include <mutex>

#include "linker/vihooks/VITestSet.h"
#include "manager/text/ZBSubString.h"
#include "server/vis/refs/VIRefOpen.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr uint32_t kExportedVI = 0x8;  // viFlags2

bool ListedKind(int16_t type) {
    switch (type) {
        case 2: case 4: case 6: case 7: case 10: case 11: case 12: case 13: return true;
        default: return false;
    }
}

bool Listed(ZBContext* context, uint32_t selector, VirtualInstrument const* vi) {
    if (vi->IsClone() || !ListedKind(vi->GetVIType()))
        return false;
    bool const exported = (vi->GetVIFlags2() & kExportedVI) != 0;
    if (selector == 30)
        return !exported;
    if (!exported)
        return false;
    LinkIdentity const& id = vi->Identity();
    return selector == 28 || VIServerAdmitsVI(context, id.GetQualifiedPName(), id.GetPath());
}

}  // namespace

MgErr GetVINameList(ZBContext* context, uint32_t selector, LStrArrayHandle* var) {
    std::lock_guard<std::recursive_mutex> const lock(TestSetMutex());
    int32_t n = 0;
    for (VirtualInstrument* vi = context ? TestSetHead(context) : nullptr; vi; vi = vi->NextInTestSet())
        n += Listed(context, selector, vi) ? 1 : 0;
    if (MgErr err = LStrArraySetSize(var, n))
        return err;
    int32_t i = 0;
    for (VirtualInstrument* vi = n ? TestSetHead(context) : nullptr; vi && i < n; vi = vi->NextInTestSet()) {
        if (!Listed(context, selector, vi))
            continue;
        LStr const* const name = vi->Identity().GetQualifiedName();
        if (MgErr err = LStrHandleSetFromBuf(&(**var)->elt[i], name ? name->str : nullptr, name ? name->cnt : 0))
            return err;
        ++i;
    }
    return mgNoErr;
}
