/*
 * Ties a referrer to a refee that is named by identity and need not be linked yet. A reference is
 * entered in the hash bucket of its identity, in its referrer's list and, once linked, in its
 * refee's list; the destructor takes it out of them. CompleteCreation looks for the refee among
 * the objects of the bucket and may then load it. Patch changes the link inside a good and bad
 * recalculation of the referrer, and the changes belong on the link graph thread.
 */
#include "linker/core/LinkRef.h"

#include "linker/core/LinkBuckets.h"
#include "linker/core/LinkGraphThread.h"
#include "linker/core/LinkObj.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/LinkRef";

}  // namespace

LinkRef::LinkRef(LinkIdentity const& refee, LinkObj* refer) : m_refer(refer), m_identity(refee) {
    AssertLinkGraphThread();
    if (!m_identity.GetContext())
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "creating LinkRef(" << m_identity << ") with no context";
    Register();
    if (m_refer)
        m_refer->LinkMyRef(this);
}

LinkRef::~LinkRef() {
    AssertLinkGraphThread();
    if (m_flags & kLinkRefIncomplete)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "never called complete for " << m_identity;
    // Leaves every list it is in, so that nothing points at it afterwards.
    if (m_linkedRefee)
        m_linkedRefee->UnlinkRefdBy(this);
    Unregister();
    if (m_refer)
        m_refer->UnlinkMyRef(this);
}

// The bucket follows from the identity's hash, so the hash must not change while the reference is
// registered; TakeIdentity keeps this rule.
MgErr LinkRef::Register() {
    LinkObjBucket* const bucket = LinkBucket(m_identity.GetHash());
    return bucket ? bucket->refs.Insert(this, LinkRefList::kEnd) : bogusError;
}

void LinkRef::Unregister() {
    if (LinkObjBucket* const bucket = LinkBucket(m_identity.GetHash()))
        bucket->refs.FindAndDelete(this);
}

bool LinkRef::InheritsFrom(uint32_t code) const {
    return code == kLinkObjBase;
}

bool LinkRef::Is(uint32_t code) const {
    return GetType() == code;
}

unsigned char const* LinkRef::Name() const {
    return m_identity.GetQualifiedPName();
}

unsigned char const* LinkRef::SimpleName() const {
    return m_identity.GetSimpleName();
}

Path_t** LinkRef::GetPath() const {
    return m_identity.GetPath();
}

LinkIdentity const& LinkRef::Identity() const {
    return m_identity;
}

int32_t LinkRef::CheckLinkErrs(LinkObj* refee) {
    if (!refee)
        refee = GetRefee();
    // Starts as bad so that a reference without a refee counts as bad.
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
    return (m_flags & kLinkRefExpectsRefee) && !GetRefee();
}

MgErr LinkRef::LoadRefee(LoadState* ls) {
    return LoadRefeeInternal(ls);
}

MgErr LinkRef::UpdateNameCore(LinkIdentity const& newIdent, int32_t) {
    AssertLinkGraphThread();
    TakeIdentity(newIdent);
    // An unlinked reference stops expecting a refee when its name changes, so PatchStatusBad does
    // not report it.
    if (!GetRefee())
        ClearFlags(kLinkRefExpectsRefee);
    return mgNoErr;
}

MgErr LinkRef::UpdateNameAndResolve(LinkIdentity const& newIdent, int32_t follow) {
    MgErr const err = UpdateNameCore(newIdent, follow);
    // A reference that is still linked keeps its refee under the new name; only an unlinked one is
    // looked up again.
    if (!GetRefee())
        Resolve(nullptr);
    return err;
}

bool LinkRef::DoesBadRefeeCauseBadRefer() const {
    return true;
}

MgErr LinkRef::UpdateNamePreflightRef(LoadState*) {
    return mgNoErr;
}

MgErr LinkRef::RemoveRecurse() {
    return Remove(true);
}

MgErr LinkRef::RemoveNoRecurse() {
    return Remove(false);
}

MgErr LinkRef::Remove(bool recurse) {
    AssertLinkGraphThread();
    SetFlags(kLinkRefRemoving);
    // Fetched first, because Patch(nullptr) cuts the link and the reference is gone by the time
    // Purge is called.
    LinkObj* const refee = GetRefee();
    if (recurse && refee)
        refee->SetPurgeability(0);
    Patch(nullptr);
    // No member may be touched from here on; the rest uses only the local refee and the parameter.
    delete this;
    if (recurse && refee) {
        refee->SetPurgeability(1);
        refee->Purge(0, 0);
    }
    return mgNoErr;
}

bool LinkRef::LinkObjMatch(LinkObj* candidate, LoadState*) const {
    return candidate && candidate->Identity() == m_identity;
}

MgErr LinkRef::PatchCore(LinkObj* refee) {
    AssertLinkGraphThread();
    if (m_linkedRefee) {
        m_linkedRefee->UnlinkRefdBy(this);
        m_linkedRefee = nullptr;
        // The expectation ends only when a linked refee is dropped without a successor.
        if (!refee)
            ClearFlags(kLinkRefExpectsRefee);
    }
    if (refee) {
        // The reference takes over the refee's identity, which can move it to another bucket.
        TakeIdentity(refee->Identity());
        refee->LinkRefdBy(this);
        m_linkedRefee = refee;
    }
    return mgNoErr;
}

void LinkRef::TakeIdentity(LinkIdentity const& id) {
    if (id.GetHash() != m_identity.GetHash()) {
        // Unregister finds the bucket through the current identity, so it must run before the
        // assignment and Register after it. Going from hash 5 to hash 9, the reference leaves the
        // bucket of 5 and enters that of 9; with an equal hash it stays where it is.
        Unregister();
        m_identity = id;
        Register();
    } else {
        m_identity = id;
    }
}

// Wraps the change of link in the start, recalculation and finish steps, since the link can decide
// whether the referrer is bad. Without a referrer the link is changed directly. The error returned
// is that of PatchCore alone.
MgErr LinkRef::Patch(LinkObj* refee) {
    AssertLinkGraphThread();
    LinkObj* const real = m_refer ? m_refer->GetRealLinkObjForErrReport() : nullptr;
    // Inside a recalculation of the referrer the outer one sees the change.
    bool const recalculate = real && !real->HasDynFlags(kLinkObjRecalcPending);
    bool wasBad = false;
    if (recalculate)
        LinkObj::StartLinkObjErrRecalculation(real, &wasBad);
    MgErr const err = PatchCore(refee);
    if (recalculate && real->RecalculateSetOfBadSubObjs() == mgNoErr)
        LinkObj::FinishLinkObjErrRecalculation(real, wasBad);
    return err;
}

MgErr LinkRef::MergeRef(LinkRef* duplicate) {
    // The duplicate is deleted by this call, so the caller must not use it afterwards.
    return duplicate ? duplicate->RemoveNoRecurse() : mgNoErr;
}

bool LinkRef::ConsentsToPurgeRefee() const {
    return false;
}

void LinkRef::ContextBeingDestroyed(ZBContext const*) {}

MgErr LinkRef::CompleteCreation(LinkRef* ref, LoadState* ls, int32_t load) {
    if (!ref)
        return 2;  // no reference
    // An error in the head leaves the reference neither resolved nor loaded.
    if (MgErr err = ref->CompleteCreationHead(ls, load))
        return err;
    return ref->CompleteCreationTail(ls, load);
}

MgErr LinkRef::CompleteCreationHead(LoadState*, int32_t) {
    ClearFlags(kLinkRefIncomplete);
    return mgNoErr;
}

MgErr LinkRef::CompleteCreationTail(LoadState* ls, int32_t load) {
    Resolve(ls);
    // Finding no refee is no error when load is 0; the reference just stays unlinked.
    if (!load || GetRefee())
        return mgNoErr;
    MgErr const err = LoadRefee(ls);
    if (err)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "Loading " << m_identity << " returned error " << err;
    return err;
}

MgErr LinkRef::Resolve(LoadState* ls) {
    AssertLinkGraphThread();
    if (GetRefee())
        return mgNoErr;
    LinkObjBucket const* const bucket = LinkBucket(m_identity.GetHash());
    if (!bucket)
        return mgNoErr;
    for (LinkObj* candidate : bucket->objects) {
        // Objects with other identities can share the bucket, so each is compared; the first match
        // is linked and ends the search.
        if (LinkObjMatch(candidate, ls)) {
            Patch(candidate);
            break;
        }
    }
    return mgNoErr;
}

void LinkRef::ClearFlagsInAll(uint32_t flags) {
    if (!gBuckets)
        return;
    AssertLinkGraphThread();
    for (int32_t b = 0; b < kLinkBucketCount; ++b)
        for (LinkRef* ref : gBuckets[b].refs)
            ref->m_flags &= ~flags;
}

LinkRefIterator::LinkRefIterator(LinkRefList const& list, uint32_t filter) : m_list(list), m_filter(filter) {
    Increment();
}

// Steps before it tests, so it always leaves the current element, and the constructor's call needs
// m_index to start just before element 0. With matches at 1 and 3 in a list of four, it stops at
// 1, then at 3, then ends with m_index at 4.
void LinkRefIterator::Increment() {
    for (++m_index; m_index < m_list.Size(); ++m_index)
        if (m_list[m_index]->InheritsFrom(m_filter))
            return;
}
