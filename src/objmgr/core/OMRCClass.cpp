/*
 * Copies texts for the session classes and searches a class's parent links for a flagged one.
 */
#include "objmgr/core/OMRCClass.h"

#include <new>

MgErr OMCopyText(std::optional<std::string>* field, char const* text) {
    try {
        field->emplace(text);
        return mgNoErr;
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}

bool OMRCClass::HasFlaggedParent() const {
    // Only bit 0 counts: flags 3 match, flags 2 do not.
    OMRefList<OMParent*> const& parents = ParentList();
    for (int32_t i = 0; i < parents.Count(); ++i)
        if (OMParent const* link = parents.Get(i); link && (link->Flags() & 1))
            return true;
    return false;
}
