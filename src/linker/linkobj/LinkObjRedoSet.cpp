#include "linker/linkobj/LinkObjRedoSet.h"

#include "linker/linkobj/LinkObj.h"

MgErr AddSubObjsToNeedToRedoSet(LinkObj* refer, LinkRef* ref, std::set<LinkObj*>* redo) {
    if (!refer || !redo || !refer->ShouldThisReferAddSubObjsToNeedToRedoSet(ref))
        return mgNoErr;
    std::set<LinkObj*> const& bad = refer->ErrReport().BadSubObjs();
    redo->insert(bad.begin(), bad.end());
    if (refer->IsBad(nullptr))
        redo->insert(refer);
    return mgNoErr;
}

MgErr RedoTellRefersForFormerRefee(LinkObj* former, LinkRef* ref, std::set<LinkObj*>* redo) {
    if (!former)
        return mgNoErr;
    // Through ref the refer hears the good news: it forgets the path that
    // is about to leave; every other path is counted again.
    std::set<LinkObj*> bad;
    MgErr const err = LinkObj::PropagateBadSet(former, 1, nullptr, nullptr, ref, &bad);
    if (redo)
        redo->insert(bad.begin(), bad.end());
    return err;
}

MgErr RedoTellRefersThatIAmBadForSet(LinkObj* obj, std::set<LinkObj*> const& redo) {
    // Objects that became good meanwhile have nothing to re-announce.
    std::set<LinkObj*> bad;
    for (LinkObj* other : redo)
        if (other && other->IsBad(nullptr))
            bad.insert(other);
    return LinkObj::PropagateBadSet(obj, 1, &bad, nullptr, nullptr, nullptr);
}
