// Two lists of object-reference cookies of a protocol connection; the
// references of the second are owned and released with the list's
// DisposeAllRefs.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"
#include "manager/text/GnrcList.h"

class RZBObjectReferenceList {
public:
    RZBObjectReferenceList();
    virtual ~RZBObjectReferenceList();
    RZBObjectReferenceList(RZBObjectReferenceList const&) = delete;
    RZBObjectReferenceList& operator=(RZBObjectReferenceList const&) = delete;

    MgErr AddRef(ZBObjReference_t cookie);
    MgErr AddOwnedRef(ZBObjReference_t cookie);
    int32_t Count() const;
    int32_t OwnedCount() const;
    // Empties both lists from the last element, the owned one first,
    // releasing each owned reference; stops at the first error and gives it.
    virtual MgErr DisposeAllRefs();

private:
    GnrcList m_refs;
    GnrcList m_owned;
};
