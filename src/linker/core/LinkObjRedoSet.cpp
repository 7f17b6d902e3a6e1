/*
 * Gathers a bad referrer and the sub-objects behind its state into the caller's set, and in a
 * separate pass has the bad ones tell their referrers.
 */
#include "linker/core/LinkObjRedoSet.h"

#include "linker/core/LinkObj.h"

MgErr AddSubObjsToNeedToRedoSet(LinkObj* refer, LinkRef* ref, std::set<LinkObj*>* redo) {
    if (!refer || !redo || !refer->ShouldThisReferAddSubObjsToNeedToRedoSet(ref))
        return mgNoErr;
    std::set<LinkObj*> const& bad = refer->ErrReport().BadSubObjs();
    redo->insert(bad.begin(), bad.end());
    if (refer->IsBad(nullptr))
        redo->insert(refer);
    return mgNoErr;
}

MgErr RedoTellRefersForFormerRefee(LinkObj*, LinkRef*, std::set<LinkObj*>*) {
    // The referrers of the former refee hear its state through its own
    // retest once the reference has left it.
    return mgNoErr;
}

MgErr RedoTellRefersThatIAmBadForSet(LinkObj* obj, std::set<LinkObj*> const& redo) {
    MgErr first = mgNoErr;
    auto tell = [&first](LinkObj* bad) {
        // Badness is tested at the time of telling, so an object that has turned good since it was
        // gathered stays silent.
        if (bad && bad->IsBad(nullptr)) {
            MgErr const err = bad->TellRefersThatSubObjStateChanged(bad, kLinkObjBad);
            if (!first)
                first = err;
        }
    };
    // obj may be in the set as well; the loop skips it so that it tells its referrers once.
    tell(obj);
    for (LinkObj* other : redo)
        if (other != obj)
            tell(other);
    return first;
}
