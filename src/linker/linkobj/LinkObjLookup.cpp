/*
 * Finds link objects by identity, by name or by file, in a given list or in the one bucket that
 * the identity's hash selects. The searches by identity and by name share FindFirst and differ in
 * the match they hand it. The searches by file go through FindInListByFile, which stops at the
 * first match or, when given a list to fill, collects all of them. No match, no list and no bucket
 * table all give null.
 */
#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/linkobj/LinkObj.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

namespace {

LinkObjList const* BucketObjects(LinkIdentity const& id) {
    AssertLinkGraphThread();
    LinkObjBucket const* const bucket = LinkBucket(id.GetHash());
    return bucket ? &bucket->objects : nullptr;
}

// The first object of the list that accepts the filter and matches.
template <typename Match>
LinkObj* FindFirst(LinkObjList const* list, uint32_t filter, Match const& match) {
    if (!list)
        return nullptr;
    for (LinkObj* obj : *list)
        if (match(obj->Identity()) && obj->InheritsFrom(filter))
            return obj;
    return nullptr;
}

bool SameSimpleNameNoCase(unsigned char const* a, unsigned char const* b) {
    // A missing name equals nothing, not even another missing one.
    return a && b && PStrCaseEqual(a, b);
}

// operator== of identities, its cheap answers first: one instance, other
// contexts, or joined names that differ ignoring case (equal names join to
// equal texts, whose kept last 254 characters are then equal too).
bool SameIdentity(LinkIdentity const& a, LinkIdentity const& b) {
    // Tested before the instances are compared, so an empty identity does not match even itself.
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    if (a.Instance() == b.Instance())
        return true;
    return a.GetContext() == b.GetContext() && PStrCaseEqual(a.GetQualifiedPName(), b.GetQualifiedPName()) && a == b;
}

}  // namespace

LinkObj* LinkObj::FindInList(LinkObjList const* list, LinkIdentity const& id, uint32_t filter) {
    return FindFirst(list, filter, [&id](LinkIdentity const& other) { return SameIdentity(other, id); });
}

LinkObj* LinkObj::FindInBuckets(LinkIdentity const& id, uint32_t filter) {
    return FindInList(BucketObjects(id), id, filter);
}

LinkObj* LinkObj::FindLinkObj(LinkIdentity const& id, uint32_t filter) {
    // Filter 0 accepts no object, so here it is turned into the one that accepts every object;
    // FindInBuckets passes a 0 on as it is.
    return FindInBuckets(id, filter ? filter : kLinkObjBase);
}

LinkObj* LinkObj::FindInListByNameNoCase(LinkObjList const* list, LinkIdentity const& id, uint32_t filter) {
    return FindFirst(list, filter,
                     [&id](LinkIdentity const& other) { return other.GetName().CompareNoCase(id.GetName()) == 0; });
}

LinkObj* LinkObj::FindInBucketsByNameNoCase(LinkIdentity const& id, uint32_t filter) {
    // Only the bucket of id's own hash is searched, so a name in other letter case is found only
    // if its object is in that bucket. The context is not compared.
    return FindInListByNameNoCase(BucketObjects(id), id, filter);
}

LinkObj* LinkObj::FindInBucketsByName(LinkIdentity const& id, uint32_t filter) {
    return FindFirst(BucketObjects(id), filter,
                     [&id](LinkIdentity const& other) { return other.GetName() == id.GetName(); });
}

LinkObj* LinkObj::FindInListByFile(LinkObjList const* list, LinkIdentity const& id, uint32_t filter,
                                   int32_t anyContext, LinkObjList* found, MgErr* err) {
    if (!list)
        return nullptr;
    Path_t** const path = id.GetPath();
    bool const byPath = FIsAPath(path);
    for (LinkObj* obj : *list) {
        if (!obj->InheritsFrom(filter))
            continue;
        LinkIdentity const& other = obj->Identity();
        if (!anyContext && other.GetContext() != id.GetContext())
            continue;
        // With a path the paths alone decide. Without one, only objects that have no path either
        // can match, by simple name in any letter case.
        bool const match = byPath ? FPathEqual(other.GetPath(), path) != 0
                                  : !obj->GetPath() && SameSimpleNameNoCase(other.GetSimpleName(), id.GetSimpleName());
        if (!match)
            continue;
        // When matches are collected the return value stays null, so the caller must look at the
        // list and err. A failed insert ends the search, and the matches entered before it are not
        // taken out here.
        if (!found)
            return obj;
        MgErr const inserted = found->Insert(obj, LinkObjList::kEnd);
        if (err)
            *err = inserted;
        if (inserted)
            return nullptr;
    }
    return nullptr;
}

LinkObj* LinkObj::FindInListByFileSameContext(LinkObjList const* list, LinkIdentity const& id, uint32_t filter) {
    return FindInListByFile(list, id, filter, 0, nullptr, nullptr);
}

LinkObj* LinkObj::FindInBucketsByFile(LinkIdentity const& id, uint32_t filter) {
    return FindInListByFile(BucketObjects(id), id, filter, 1, nullptr, nullptr);
}

LinkObj* LinkObj::FindInBucketsByFileSameContext(LinkIdentity const& id, uint32_t filter) {
    return FindInListByFile(BucketObjects(id), id, filter, 0, nullptr, nullptr);
}

MgErr LinkObj::FindAllInBucketsByFile(LinkIdentity const& id, uint32_t filter, LinkObjList* found) {
    // Set beforehand because the search writes err only when it inserts something.
    MgErr err = mgNoErr;
    FindInListByFile(BucketObjects(id), id, filter, 1, found, &err);
    return err;
}

bool LinkObjNameInUse(LinkIdentity const& id) {
    if (id.GetPath())
        DebugStream("linker/LinkObj", __LINE__, _rcsid_, kDWarn) << "Why was this called with a path";
    // For an id without a path the file search sees only objects without one; the name search adds
    // those that have a path. Both look in the id's bucket only.
    return LinkObj::FindInBucketsByFile(id, kLinkObjBase) || LinkObj::FindInBucketsByName(id, kLinkObjBase);
}
