#include "linker/savable/LibraryErrState.h"

#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/savable/ExtFuncLinkObj.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

bool LibrarySetSelfErrors(LinkObj const* lib, std::set<LinkObj*>* badSubObjs) {
    LinkRefList const& refs = lib->GetRefs();
    for (int32_t i = 0; i < refs.Size(); ++i) {
        if (refs[i]->GetType() != kLibraryParentRef)
            continue;
        LinkObj* const parent = refs[i]->GetRefee();
        if (!parent)
            return true;
        LinkRefList const& held = parent->GetRefs();
        for (int32_t k = 0; k < held.Size(); ++k)
            if (held[k]->GetType() == kLibrarySubLibRef && held[k]->Identity() == lib->Identity())
                return false;
        if (badSubObjs)
            badSubObjs->insert(parent);
        return false;
    }
    return false;
}

MgErr TellLibraryRefersPhase(LinkObj* lib, int32_t phase, LinkObj* sub, LinkObjBadEnum state, bool suppressOwned) {
    switch (phase) {
    case 0:
        return mgNoErr;
    case 1:
        return suppressOwned ? mgNoErr : TellRealErrorRefers(lib, sub, state, kVIToLibraryRef);
    case 2:
        return suppressOwned ? mgNoErr : TellRealErrorRefers(lib, sub, state, kLibraryParentRef);
    default:
        DebugStream("editor/BadLinkerObjs", __LINE__, _rcsid_, kDWarn) << "Unknown enum value";
        return bogusError;
    }
}

MgErr TellLibraryRefers(LinkObj* lib, LinkObj* sub, LinkObjBadEnum state, bool suppressOwned) {
    for (int32_t k = 0; k < 3; ++k)
        if (MgErr const err = TellLibraryRefersPhase(lib, state == kLinkObjBad ? k : 2 - k, sub, state, suppressOwned))
            return err;
    return mgNoErr;
}
