// The good and bad state rules of a VI's link object: bad when the VI is
// broken; a VI its library does not list names the library's link object;
// the VI's bad-link state follows the object's own state.

#include "linker/graph/CloseOperation.h"
#include "linker/graph/DSLinkObj.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/graph/VILinkObj.h"
#include "vi/VILinkHooks.h"
#include "vi/VirtualInstrument.h"

namespace {

// GetBadState: the owning library does not list the VI.
constexpr int32_t kNotListedByLibrary = 7;

LinkObj* OwningLibraryLinkObj(VILinkObj const* obj) {
    auto const find = gVILinkHooks.findLibraryRef.load();
    LinkIdentity library;
    if (!find || !find(obj, &library))
        return nullptr;
    return LinkObj::FindLinkObj(library, kLinkObjLibrary);
}

bool RemovedInThisClose(LinkObj const* obj) {
    return obj->HasDynFlags(kLinkObjRemoving) &&
           LinkObj::CloseOperation::gCloseOp.state == LinkObj::CloseOperation::kRemoving;
}

}  // namespace

bool VILinkObj::SetSelfErrorsCORE(std::set<LinkObj*>* badSubObjs, bool* selfFlag) const {
    if (selfFlag)
        *selfFlag = false;
    if (!m_vi)
        return false;
    if (badSubObjs && m_vi->GetBadState(0, 0, 0) == kNotListedByLibrary)
        if (LinkObj* const library = OwningLibraryLinkObj(this))
            badSubObjs->insert(library);
    return m_vi->IsBroken(2);
}

MgErr VILinkObj::RecalculateSetOfBadSubObjs() {
    return RecalculateSetOfBadSubObjsWith({DataSpaceLinkObj()});
}

MgErr VILinkObj::ReactInternallyToPossibleSelfStateChange(LinkObjBadEnum) {
    if (m_vi && !RemovedInThisClose(this))
        m_vi->GetBadState(1, 0, 0);
    return mgNoErr;
}
