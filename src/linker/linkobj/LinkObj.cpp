/*
 * Gives a node of the link graph its base behaviour: its place in a hash bucket, its two lists of
 * references and the default answers of its virtual operations. The constructor enters the object
 * in its bucket still marked incomplete. CompleteCreation then clears that mark, resolves the
 * references the object holds, computes its good or bad state unless a recalculation is pending,
 * and patches the references that were waiting for it. Changes to either reference list are
 * counted, because the good and bad state steps take their shortcut only while that count stands
 * still.
 */
#include "linker/linkobj/LinkObj.h"

#include <algorithm>
#include <vector>

#include "context/app/ZBContext.h"
#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/base/LoadState.h"
#include "linker/linkobj/LinkObjIterator.h"
#include "linker/linkobj/LinkObjWatcher.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/linkobj/LinkRefLookup.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/LinkObj";

}  // namespace

uint8_t LinkObj::m_gUpdateNameInProgress = 0;
uint8_t LinkObj::m_gUpdateNamePreflightInProgress = 0;

LinkObj::LinkObj(LinkIdentity const& id) : m_identity(id), m_errReport(this) {
    AssertLinkGraphThread();
    // From here the object can be found in its bucket although no derived constructor has run yet;
    // kLinkObjIncomplete, its initial flag, tells it apart until completion.
    Register();
}

LinkObj::~LinkObj() {
    AssertLinkGraphThread();
    if (m_dynFlags & kLinkObjIncomplete)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "never called complete for " << m_identity;
    LinkObjWatcher::DetachAll(this);
    std::ranges::replace(LinkObjBadExternSet::ReproMarked(), this, nullptr);
}

bool LinkObj::InheritsFrom(uint32_t code) const {
    return code == kLinkObjBase;
}

bool LinkObj::Is(uint32_t code) const {
    return GetType() == code;
}

unsigned char const* LinkObj::Name() const {
    return m_identity.GetQualifiedPName();
}

Path_t** LinkObj::GetPath() const {
    return m_identity.GetPath();
}

LinkIdentity const& LinkObj::Identity() const {
    return m_identity;
}

int32_t LinkObj::CheckLinkErrs() {
    bool errors = false;
    for (LinkRef* ref : GetRefs()) {
        if (!ref->GetRefee() || (ref->Flags() & kLinkRefBad)) {
            errors = true;
            break;
        }
    }
    if (errors)
        SetDynFlags(kLinkObjHasLinkErrors);
    else
        ClearDynFlags(kLinkObjHasLinkErrors);
    return errors ? 1 : 0;
}

LinkObj* LinkObj::GetRealLinkObj() {
    return this;
}

LinkObj* LinkObj::GetRealLinkObjForErrReport() {
    return this;
}

ZBLibrary* LinkObj::GetContainingLibrary() const {
    return nullptr;
}

MgErr LinkObj::LeakProofAdd() {
    return mgNoErr;
}

MgErr LinkObj::LeakProofRemove() {
    return mgNoErr;
}

bool LinkObj::ShouldDodgeRemoval() const {
    return false;
}

void LinkObj::PrepareToLeaveMemory() {}

LinkRefList const& LinkObj::GetRefs() const {
    return m_refs;
}

LinkRefList const& LinkObj::GetRefdBy() const {
    return m_refdBy;
}

MgErr LinkObj::ProjectLinkAdded(ProjectLinkRef*, LoadState*) {
    return mgNoErr;
}

MgErr LinkObj::FinishPartialLoad(LoadState*) {
    return mgNoErr;
}

void LinkObj::PasswordCacheHasChanged() {}

MgErr LinkObj::TellRefersIChanged() {
    MgErr first = mgNoErr;
    for (int32_t i = 0; i < m_refdBy.Size(); ++i) {
        // An error does not stop the round: with results 0, 5 and 7 all three referrers are told
        // and 5 is returned.
        MgErr const err = m_refdBy[i]->RefeeChanged();
        if (!first)
            first = err;
    }
    return first;
}

bool LinkObj::HasWarningsCore() const {
    return false;
}

bool LinkObj::ShouldThisReferAddSubObjsToNeedToRedoSet(LinkRef*) const {
    return false;
}

MgErr LinkObj::LinkMyRef(LinkRef* ref) {
    // Counted whether or not the insertion succeeds: one count too many only costs the state steps
    // their local shortcut, while a missed change would let them take it on a graph that has
    // moved.
    NoteLinkGraphChange();
    return m_refs.Insert(ref, LinkRefList::kEnd);
}

void LinkObj::UnlinkMyRef(LinkRef* ref) {
    NoteLinkGraphChange();
    m_refs.FindAndDelete(ref);
}

MgErr LinkObj::LinkRefdBy(LinkRef* ref) {
    NoteLinkGraphChange();
    return m_refdBy.Insert(ref, LinkRefList::kEnd);
}

void LinkObj::UnlinkRefdBy(LinkRef* ref) {
    NoteLinkGraphChange();
    m_refdBy.FindAndDelete(ref);
}

MgErr LinkObj::CompleteCreation(LinkObj* obj, LoadState* ls) {
    if (!obj)
        return 2;  // no object
    // When the head fails the tail is skipped, so Resolve does not run for the references waiting
    // for this object; NewUnique then removes the object again.
    if (MgErr err = obj->CompleteCreationHead(ls))
        return err;
    return obj->CompleteCreationTail(ls);
}

MgErr LinkObj::CompleteCreationHead(LoadState* ls) {
    AssertLinkGraphThread();
    // A repeated call leaves the object's own references alone but gives mgNoErr, so
    // CompleteCreation still goes on to the tail.
    if (!(m_dynFlags & kLinkObjIncomplete)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "calling complete multiple times for " << m_identity;
        return mgNoErr;
    }
    LeakProofAdd();
    ClearDynFlags(kLinkObjIncomplete);
    return ResolveAllRefsOf(this, ls);
}

MgErr LinkObj::CompleteCreationTail(LoadState* ls) {
    MgErr kept = mgNoErr;
    LinkObj* const real = GetRealLinkObjForErrReport();
    // A pending object has a recalculation open, whose closing step computes the state itself.
    if (real && !real->HasDynFlags(kLinkObjRecalcPending))
        kept = TestIfSelfChangedGoodBadState(real, nullptr);
    Resolve(ls);
    return kept;
}

// Patches the waiting references of the bucket that obj satisfies. A patch
// may change the list: the walk goes on after the patched reference while it
// is in its place (or right there when it left for its new identity's
// bucket) and starts the list again otherwise, so each waiting reference
// costs one visit however many there are.
static void PatchWaitingRefs(LinkObjBucket* bucket, LinkObj* obj, LoadState* ls, bool replacement) {
    for (int32_t i = 0; i < bucket->refs.Size(); ++i) {
        LinkRef* const ref = bucket->refs[i];
        if (ref->GetRefee() || !ref->LinkObjMatch(obj, ls))
            continue;
        if (ref->Flags() & kLinkRefIncomplete) {
            DebugStream report(kModule, __LINE__, _rcsid_, kDPrintf);
            if (replacement)
                report << "not resolving ref replacement " << ref->Identity();
            else
                report << "not resolving ref " << obj->Identity();
            continue;
        }
        // Take A, B, C with B patched at i = 1, so size is 3 and next is C. If B leaves, the list
        // is A, C: refs[1] is next, i steps back to 0 and the loop's increment brings it to C. If
        // the list changed in another way, i becomes -1 and the walk starts again at the first
        // entry.
        int32_t const size = bucket->refs.Size();
        LinkRef* const next = i + 1 < size ? bucket->refs[i + 1] : nullptr;
        ref->Patch(obj);
        if (i < bucket->refs.Size() && bucket->refs[i] == ref)
            continue;
        // Patched into another bucket: the next one moved up into its place.
        if (bucket->refs.Size() == size - 1 && (i >= size - 1 || bucket->refs[i] == next))
            --i;
        else
            i = -1;
    }
}

MgErr LinkObj::Resolve(LoadState* ls) {
    AssertLinkGraphThread();
    int32_t const ownHash = m_identity.GetHash();
    if (LinkObjBucket* const bucket = LinkBucket(ownHash))
        PatchWaitingRefs(bucket, this, ls, false);
    if (ls) {
        // The buckets of the identities this object was found in place of.
        std::vector<int32_t> hashes;
        // A reference that asked for X while the load found this object under Y waits in X's
        // bucket, not Y's. The hashes are gathered before any patching, so a patch cannot disturb
        // this walk over the replacements. Each bucket is taken once, and the object's own,
        // already done, is left out.
        for (auto const& [asked, found] : ls->Replacements()) {
            int32_t const hash = asked.GetHash();
            if (found == m_identity && hash != ownHash && std::find(hashes.begin(), hashes.end(), hash) == hashes.end())
                hashes.push_back(hash);
        }
        for (int32_t const hash : hashes)
            if (LinkObjBucket* const bucket = LinkBucket(hash))
                PatchWaitingRefs(bucket, this, ls, true);
    }
    if (m_gUpdateNameInProgress && !m_gUpdateNamePreflightInProgress)
        SetDynFlags(kLinkObjRenameMark);
    return mgNoErr;
}

MgErr LinkObj::Register() {
    AssertLinkGraphThread();
    LinkObjBucket* const bucket = LinkBucket(m_identity.GetHash());
    if (!bucket) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "no link graph for " << m_identity;
        return bogusError;
    }
    MgErr const err = bucket->objects.Insert(this, LinkObjList::kEnd);
    RestartableLinkObjIteratorBASE::RestartAllPart2();
    return err;
}

void LinkObj::Unregister() {
    AssertLinkGraphThread();
    // The hash of the present identity picks the bucket, so the object must be unregistered before
    // its identity changes; afterwards another bucket could be searched and the old entry left
    // behind.
    if (LinkObjBucket* const bucket = LinkBucket(m_identity.GetHash()))
        bucket->objects.FindAndDelete(this);
    RestartableLinkObjIteratorBASE::RestartAllPart2();
}

DebugStream& operator<<(DebugStream& s, LinkObj const* obj) {
    if (!obj)
        return s << "NULL";
    s << "[ " << DbgFmtQuadChar(obj->GetType()) << " \"";
    if (unsigned char const* name = obj->Name())
        s << DbgFmtPStr(name);
    return s << " " << obj->Identity().GetContext() << "\"]";
}

DebugStream& operator<<(DebugStream&& s, LinkObj const* obj) {
    // The named parameter is an lvalue here, so this calls the overload above and not itself.
    return s << obj;
}
