/*
 * Searches lists of references for one whose type and identity match, and resolves an object's
 * references in turn. FindLinkRefInList does the matching for both other look-ups: one hands it
 * the refer's own list, the other the bucket chosen by the identity's hash.
 */
#include "linker/linkobj/LinkRefLookup.h"

#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

LinkRef* FindLinkRefInList(LinkRefList const& refs, LinkIdentity const& id, uint32_t type, int32_t exact) {
    AssertLinkGraphThread();
    for (LinkRef* ref : refs) {
        // The inexact form tests equality as well, so a reference of the very type asked for
        // passes whatever InheritsFrom answers for a type and itself.
        bool const typed = exact ? ref->GetType() == type : ref->InheritsFrom(type) || ref->GetType() == type;
        if (typed && ref->Identity() == id)
            return ref;
    }
    return nullptr;
}

LinkRef* FindRedundantLinkRef(LinkObj* refer, LinkIdentity const& id, uint32_t type) {
    LinkRef* const existing = FindLinkRefInList(refer->GetRefs(), id, type, 0);
    if (existing)
        DebugStream("linker/linker", __LINE__, _rcsid_, kDWarnInternal)
            << "Purging redundant " << DbgFmtQuadChar(existing->GetType()) << " reference from " << refer->Identity()
            << " to " << existing->Identity();
    return existing;
}

LinkRef* FindLinkRef(LinkIdentity const& id, uint32_t type, int32_t exact) {
    LinkObjBucket const* const bucket = LinkBucket(id.GetHash());
    // An identity whose hash has no bucket yet simply has no references.
    return bucket ? FindLinkRefInList(bucket->refs, id, type, exact) : nullptr;
}

MgErr ResolveAllRefsOf(LinkObj* obj, LoadState* ls) {
    AssertLinkGraphThread();
    if (!obj)
        return mgNoErr;
    for (AllRefsIterator it(obj->GetRefs()); it.NotDone(); it.Increment())
        it.Current()->Resolve(ls);
    return mgNoErr;
}
