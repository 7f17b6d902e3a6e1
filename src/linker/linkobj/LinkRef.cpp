/*
 * Keeps one edge of the link graph in step with the places that point back at it: the hash bucket
 * of its identity, the refer's list and the refee's list. Construction enters the first two.
 * CompleteCreation then resolves, which searches the bucket of the wanted identity and patches in
 * the object chosen, and loads the refee if asked. PatchCore adopts the refee's identity, which
 * can move the reference to another bucket. Removal leaves all three before the delete, and the
 * flag word tells each step what earlier ones did.
 */
#include "linker/linkobj/LinkRef.h"

#include <vector>

#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/base/LoadState.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkObjIterator.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/LinkRef";
constexpr MgErr kCancelled = 43;  // the user declined the search
constexpr int32_t kRelativePath = 1;

// Puts the load state's flag word back however the load ends.
class SavedLoadFlags {
public:
    // A null load state is allowed: the saved word is then 0 and the destructor writes nothing.
    explicit SavedLoadFlags(LoadState* ls) : m_ls(ls), m_flags(ls ? ls->Flags() : 0) {}
    ~SavedLoadFlags() {
        if (m_ls)
            m_ls->SetFlagWord(m_flags);
    }
    SavedLoadFlags(SavedLoadFlags const&) = delete;
    SavedLoadFlags& operator=(SavedLoadFlags const&) = delete;

private:
    LoadState* m_ls;
    uint32_t m_flags;
};

}  // namespace

LinkRef::LinkRef(LinkIdentity const& refee, LinkObj* refer) : m_refer(refer), m_identity(refee) {
    AssertLinkGraphThread();
    if (!m_identity.GetContext())
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "creating LinkRef(" << m_identity << ") with no context";
    // Settled before the bucket is entered, because the bucket is looked up from the identity's
    // hash, both here and when leaving.
    MakePathAbsolute();
    m_flags = kLinkRefIncomplete;
    AddToBucket();
    if (m_refer)
        m_refer->LinkMyRef(this);
}

void LinkRef::MakePathAbsolute() {
    Path_t** const path = m_identity.GetPath();
    int32_t type = -1;
    if (!m_refer || !path || FGetPathType(path, &type) != mgNoErr || type != kRelativePath || FDepth(path) <= 1)
        return;
    Path_t** absolute = FEmptyPath(nullptr);
    if (!absolute)
        return;
    // When appending fails the identity keeps its relative path.
    if (FAddPath(m_refer->GetPath(), path, absolute) == mgNoErr) {
        if (!FIsAbsPath(absolute))
            FSetPathType(absolute, 0);
        m_identity.SetPath(absolute, 0, LinkIdentity::kArchiveUnknown);
    }
    FDestroyPath(&absolute);
}

LinkRef::~LinkRef() {
    AssertLinkGraphThread();
    if (m_flags & kLinkRefIncomplete)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "never called complete for " << m_identity;
    // Removal has left every list; a reference deleted directly leaves them
    // here, so that nothing points at it afterwards.
    if (m_flags & kLinkRefRemoving)
        return;
    // The derived part is already destroyed here and GetRefee is pure virtual in this class, so
    // the base relies on its own m_linkedRefee.
    if (m_linkedRefee)
        m_linkedRefee->UnlinkRefdBy(this);
    RemoveFromBucket();
    if (m_refer)
        m_refer->UnlinkMyRef(this);
}

void LinkRef::AddToBucket() {
    LinkObjBucket* const bucket = LinkBucket(m_identity.GetHash());
    if (!bucket)
        return;
    if (m_inBucket)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "linker reference " << m_identity << " is already in bucket";
    bucket->refs.Insert(this, LinkRefList::kEnd);
    m_inBucket = true;
}

void LinkRef::RemoveFromBucket() {
    LinkObjBucket* const bucket = LinkBucket(m_identity.GetHash());
    if (!bucket)
        return;
    int32_t const at = bucket->refs.Find(this);
    if (at < 0)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "linker reference " << m_identity << " not found in bucket";
    else
        bucket->refs.Delete(at);
    m_inBucket = false;
}

// The bucket is found through the hash of the current identity, so leaving has to come before the
// assignment and entering after it. In the reverse order the reference would be searched for in
// the new bucket and stay behind in the old one. With equal hashes only the identity is replaced.
void LinkRef::TakeIdentity(LinkIdentity const& id) {
    bool const moves = id.GetHash() != m_identity.GetHash();
    if (moves)
        RemoveFromBucket();
    m_identity = id;
    if (moves)
        AddToBucket();
}

bool LinkRef::InheritsFrom(uint32_t code) const {
    return code == kLinkObjBase;
}

bool LinkRef::Is(uint32_t code) const {
    return GetType() == code;
}

unsigned char const* LinkRef::Name() const {
    LinkObj const* const refee = GetRefee();
    return (refee ? refee->Identity() : m_identity).GetQualifiedPName();
}

// Answers from the stored identity even when a refee is bound, unlike Name and GetPath.
unsigned char const* LinkRef::SimpleName() const {
    return m_identity.GetSimpleName();
}

Path_t** LinkRef::GetPath() const {
    LinkObj const* const refee = GetRefee();
    return refee ? refee->GetPath() : m_identity.GetPath();
}

LinkIdentity const& LinkRef::Identity() const {
    return m_identity;
}

int32_t LinkRef::CheckLinkErrs(LinkObj* refee) {
    AssertLinkGraphThread();
    if (!refee)
        refee = GetRefee();
    // Starts as bad so that a reference without a refee counts as bad too. The bit is changed
    // through SetFlags and ClearFlags, which note a graph change only when it really flips; a
    // repeated check with the same answer notes none.
    bool bad = true;
    if (refee)
        bad = refee->CheckLinkErrs() != 0;
    else
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Linkref has a null refee.";
    if (bad)
        SetFlags(kLinkRefBad);
    else
        ClearFlags(kLinkRefBad);
    return bad ? 1 : 0;
}

bool LinkRef::PatchStatusBad() const {
    // A reference for which no load was tried is not bad merely for lacking a refee: 0x10 clear
    // gives false, 0x10 set without a refee gives true.
    return (m_flags & kLinkRefExpectsRefee) && !GetRefee();
}

MgErr LinkRef::LoadRefee(LoadState* ls) {
    AssertLinkGraphThread();
    if (m_refer && m_refer->HasDynFlags(kLinkObjIncomplete))
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "Creation is in progress on refer " << m_refer->Identity()
            << ". Do not attempt to load refs until creation is complete.";
    if ((ls && (ls->Flags() & kLoadNoRefees)) || GetRefee() || (m_flags & kLinkRefExpectsRefee))
        return mgNoErr;
    // Set before the load, so a nested or later call returns at once and a failed load is not
    // repeated. UpdateNameCore without a refee, or unpatching a linked one, clears the bit and
    // allows another try.
    SetFlags(kLinkRefExpectsRefee);
    // The bit stays set although nothing is loaded, so until a refee is patched in PatchStatusBad
    // answers true.
    if (ls && (ls->Flags() & kLoadNoRefeesWhileLoading))
        return mgNoErr;
    MgErr err;
    {
        // The flag word is saved before PrepareForRefeeLoad can touch it and put back when this
        // block ends, on failure as well.
        SavedLoadFlags const saved(ls);
        if (ls)
            ls->PrepareForRefeeLoad();
        err = LoadRefeeInternal(ls);
    }
    // A missing or declined refee leaves the reference unresolved.
    return err == fnfErr || err == kCancelled ? MgErr{mgNoErr} : err;
}

MgErr LinkRef::UpdateNameCore(LinkIdentity const& newIdent, int32_t) {
    AssertLinkGraphThread();
    TakeIdentity(newIdent);
    if (!GetRefee())
        ClearFlags(kLinkRefExpectsRefee);
    return mgNoErr;
}

MgErr LinkRef::UpdateNameAndResolve(LinkIdentity const& newIdent, int32_t follow) {
    MgErr const err = UpdateNameCore(newIdent, follow);
    if (!GetRefee()) {
        TempLoadState temp(newIdent, 0);
        Resolve(temp.get());
    }
    return err;
}

bool LinkRef::DoesBadRefeeCauseBadRefer() const {
    return true;
}

MgErr LinkRef::UpdateNamePreflightRef(LoadState*) {
    return mgNoErr;
}

MgErr LinkRef::RemoveRecurse() {
    return Remove(1);
}

MgErr LinkRef::RemoveNoRecurse() {
    return Remove(0);
}

// The refee is read first because Patch(nullptr) unbinds it. The removing bit makes the destructor
// skip its own unlinking, which is done here instead. When recursing, the refee is made
// unpurgeable before it loses this reference, and purgeable again only once the reference is gone.
MgErr LinkRef::Remove(int32_t recurse) {
    AssertLinkGraphThread();
    LinkObj* const refee = GetRefee();
    SetFlags(kLinkRefRemoving);
    if (refee) {
        if (recurse)
            refee->SetPurgeability(0);
        Patch(nullptr);
    }
    // A kind that forgot to unpatch in the base still leaves the m_refdBy.
    if (m_linkedRefee) {
        m_linkedRefee->UnlinkRefdBy(this);
        m_linkedRefee = nullptr;
    }
    RemoveFromBucket();
    if (m_refer)
        m_refer->UnlinkMyRef(this);
    // From here on only the locals recurse and refee may be used, no member.
    delete this;
    if (recurse && refee) {
        refee->SetPurgeability(1);
        refee->Purge(0, 0);
    }
    return mgNoErr;
}

int32_t LinkRef::LinkObjMatch(LinkObj* candidate, LoadState* ls) const {
    AssertLinkGraphThread();
    if (!candidate)
        return kLinkRefNoMatch;
    LinkIdentity const& theirs = candidate->Identity();
    if (theirs == m_identity)
        return kLinkRefMatches;
    LinkIdentity replacement;
    // The global load state is consulted only when the caller passed none; a given ls is the only
    // one asked.
    if (!ls && gLoadState && gLoadState->MapIdentity(m_identity, &replacement) && theirs == replacement) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "LinkRef::LinkObjMatch: Load state not set when it should have been";
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "LinkRef::LinkObjMatch: mapped " << m_identity << " -> " << replacement;
        return kLinkRefMatches;
    }
    if (ls && ls->MapIdentity(m_identity, &replacement) && theirs == replacement) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "LinkRef::LinkObjMatch: mapped " << m_identity << " -> " << replacement;
        return kLinkRefMatches;
    }
    // Only an unqualified name matches weakly.
    if (m_identity.GetName().Count() == 1 && theirs.CompareSimpleNameAndPath(m_identity) == 0)
        return kLinkRefWeakMatch;
    return kLinkRefNoMatch;
}

MgErr LinkRef::PatchCore(LinkObj* refee) {
    AssertLinkGraphThread();
    // The old link goes first, so patching the same refee again leaves one entry, not two. The
    // expects bit is cleared only when an existing link is given up for null; a waiting reference
    // patched with null keeps it.
    if (m_linkedRefee) {
        m_linkedRefee->UnlinkRefdBy(this);
        m_linkedRefee = nullptr;
        if (!refee)
            ClearFlags(kLinkRefExpectsRefee);
    }
    if (refee) {
        // After a weak match or a mapping this replaces the stored identity by the one the refee
        // really has, so both hash alike from now on.
        TakeIdentity(refee->Identity());
        refee->LinkRefdBy(this);
        m_linkedRefee = refee;
    }
    return mgNoErr;
}

MgErr LinkRef::MergeRef(LinkRef* duplicate) {
    AssertLinkGraphThread();
    return duplicate ? duplicate->RemoveNoRecurse() : mgNoErr;
}

bool LinkRef::ConsentsToPurgeRefee() const {
    return false;
}

int32_t LinkRef::ContextBeingDestroyed(ZBContext const*) {
    return 0;
}

void LinkRef::TellContextBeingDestroyed(ZBContext* context) {
    AssertLinkGraphThread();
    // Collected first: a reference told may move to another bucket.
    std::vector<LinkRef*> told;
    for (LinkRefIterator it(kLinkObjBase); it.NotDone(); it.Increment())
        if (it.Current()->Identity().GetContext() == context)
            told.push_back(it.Current());
    for (LinkRef* ref : told)
        ref->ContextBeingDestroyed(context);
}

MgErr LinkRef::CompleteCreation(LinkRef* ref, LoadState* ls, int32_t load) {
    if (!ref)
        return 2;  // no reference
    if (MgErr err = ref->CompleteCreationHead(ls, load))
        return err;
    return ref->CompleteCreationTail(ls, load);
}

MgErr LinkRef::CompleteCreationHead(LoadState*, int32_t) {
    AssertLinkGraphThread();
    if (!(m_flags & kLinkRefIncomplete))
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "calling complete multiple times for " << m_identity;
    ClearFlags(kLinkRefIncomplete);
    return mgNoErr;
}

MgErr LinkRef::CompleteCreationTail(LoadState* ls, int32_t load) {
    AssertLinkGraphThread();
    // Marks a reference completed during a rename but outside its preflight; one completed while
    // the preflight runs is left unmarked.
    if (LinkObj::m_gUpdateNameInProgress && !LinkObj::m_gUpdateNamePreflightInProgress)
        SetFlags(kLinkRefPreflightMark);
    // Has to be built before gLoadState is read below, and lives until the function returns, so it
    // covers both Resolve and LoadRefee.
    ConditionalTempLoadState const temp(m_identity, 0, ls == nullptr, false);
    if (!ls)
        ls = gLoadState;
    // Comes before loading: if an object already in the bucket gets bound, LoadRefee finds a refee
    // and loads nothing.
    Resolve(ls);
    if (load) {
        if (MgErr err = LoadRefee(ls))
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                << "Loading " << m_identity << " returned error " << err;
    }
    return mgNoErr;
}

MgErr LinkRef::Resolve(LoadState* ls) {
    AssertLinkGraphThread();
    if (m_refer && m_refer->HasDynFlags(kLinkObjIncomplete))
        return mgNoErr;
    // The bucket searched is that of the mapped identity, since a replacement may hash differently
    // from the stored one.
    LinkIdentity const wanted = LoadState::Mapped(ls, m_identity);
    LinkObjBucket const* const bucket = LinkBucket(wanted.GetHash());
    if (!bucket)
        return mgNoErr;
    LinkObj* chosen = nullptr;
    LinkObj* weak = nullptr;
    // An exact match ends the walk, a weak one does not. Answers 2, 0, 2 choose the third object;
    // answers 2, 1, 2 choose the second and never ask the third.
    for (LinkObjIterator it(&bucket->objects, kLinkObjBase); it.NotDone() && !chosen; it.Increment()) {
        LinkObj* const candidate = it.Current();
        int32_t const match = LinkObjMatch(candidate, ls);
        if (match == kLinkRefNoMatch)
            continue;
        // An object still being created is passed over even on an exact match, so a complete weak
        // match can win instead.
        if (candidate->HasDynFlags(kLinkObjIncomplete)) {
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                << "not resolving to " << DbgFmtQuadChar(candidate->GetType()) << ":" << candidate->Identity();
            continue;
        }
        if (match == kLinkRefMatches)
            chosen = candidate;
        else
            weak = candidate;  // a later weak match replaces an earlier one
    }
    if (!chosen)
        chosen = weak;
    // Finding nothing is no error and does not unpatch: a refee bound earlier stays.
    if (chosen)
        Patch(chosen);
    return mgNoErr;
}

void LinkRef::ClearFlagsInAll(uint32_t flags) {
    if (!gBuckets)
        return;
    AssertLinkGraphThread();
    // Goes through ClearFlags, so references that have none of the bits note no graph change.
    for (LinkRefIterator it(kLinkObjBase); it.NotDone(); it.Increment())
        it.Current()->ClearFlags(flags);
}
