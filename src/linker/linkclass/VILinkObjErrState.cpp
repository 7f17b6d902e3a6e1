// The good and bad state rules of a VI's link object: bad when the VI is
// broken; a VI its library does not list names the library's link object;
// the VI's bad-link state, its bad-below bit and its run state follow the
// object's state.

#include "exec/sched/VIExecState.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/CloseOperation.h"
#include "linker/vihooks/VILifeHooks.h"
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

// The state word's bit: something below the VI is bad.
constexpr uint32_t kBadBelowBit = 0x8;

// Whether the VI is in some run state (the four bits not all clear).
bool HasRunState(VirtualInstrument const* vi) {
    return (vi->GetExecState() & kExecStateMask) != 0;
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
    if (!m_vi || RemovedInThisClose(this))
        return mgNoErr;
    m_vi->GetBadState(1, 0, 0);
    bool const bad = ErrReport().IsBadWithBelowExcept(nullptr);
    if (bad == HasRunState(m_vi))
        ChgVIState(m_vi, bad ? 1 : 0);
    return mgNoErr;
}

MgErr VILinkObj::ReactInternallyToPossibleSubObjStateChange(LinkObj*, LinkObjBadEnum state) {
    if (!m_vi || RemovedInThisClose(this))
        return mgNoErr;
    if (state == kLinkObjBad) {
        m_vi->SetVIFlags(m_vi->GetVIFlags() | kBadBelowBit);
        if (HasRunState(m_vi))
            ChgVIState(m_vi, 1);
        return mgNoErr;
    }
    if (ErrReport().HasBadBelowExcept(nullptr))
        return mgNoErr;
    m_vi->SetVIFlags(m_vi->GetVIFlags() & ~kBadBelowBit);
    if (!IsBad(nullptr) && !HasRunState(m_vi))
        ChgVIState(m_vi, 0);
    return mgNoErr;
}
