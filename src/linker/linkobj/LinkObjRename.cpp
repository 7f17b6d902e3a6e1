// The steps of a rename that each link object takes: its referrers prepare
// (the preflight), the object moves to its new identity and bucket, merges
// the references that now name it twice, and its referrers follow.

#include <optional>

#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/base/LoadState.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

// UpdateName calls this only at the end of the outermost rename, because nested ones rely on the
// marks to see which referrers have already prepared.
void LinkObj::ClearMarksForUpdateNamePreflight() {
    ClearDynFlagsInAll(kLinkObjRenameMark);
    LinkRef::ClearFlagsInAll(kLinkRefPreflightMark);
}

void LinkObj::UpdateNamePreamble() {}

MgErr LinkObj::UpdateNamePreflight(LoadState* ls) {
    UpdateNamePreflight_MainLoop(ls);
    return mgNoErr;
}

bool LinkObj::UpdateNamePreflight_MainLoop(LoadState* ls) {
    bool handled = false;
    // A referrer's preparation may change the list: start over after each.
    for (int32_t i = 0; i < m_refdBy.Size();) {
        LinkRef* const ref = m_refdBy[i];
        if (ref->Flags() & kLinkRefPreflightMark) {
            ++i;
            continue;
        }
        // Marked before the call, so that neither the restart nor a nested preflight prepares it
        // twice. With references a and b: a is prepared, the scan restarts and skips a, b is
        // prepared, and the last scan skips both and ends.
        ref->SetFlags(kLinkRefPreflightMark);
        ref->UpdateNamePreflightRef(ls);
        handled = true;
        i = 0;
    }
    return handled;
}

namespace {

constexpr char kModule[] = "linker/LinkObj";
// The load state of the outermost rename.
constexpr int32_t kRenameLoadFlags = 0x88464;

}  // namespace

MgErr LinkObj::UpdateName(LinkIdentity const& newIdent, ReferAction action) {
    AssertLinkGraphThread();
    if (m_identity.IsSameSpelling(newIdent))
        return mgNoErr;
    // Read before the flag is set below. Only the outermost rename owns the flag, the temporary
    // load state and the clearing of the marks.
    bool const nested = m_gUpdateNameInProgress != 0;
    UpdateNamePreamble();
    // The good and bad state is recomputed around the rename.
    LinkObj* const real = GetRealLinkObj();
    bool recalculating = false;
    bool wasBad = false;
    // A pending recalculation belongs to whoever began it; only one started here is finished here.
    if (real && !real->HasDynFlags(kLinkObjRecalcPending)) {
        MgErr const err = StartLinkObjErrRecalculation(real, &wasBad);
        recalculating = err == mgNoErr;
        if (err)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "error in UpdateName clearing errors. err=" << int32_t(err);
    }
    std::optional<TempLoadState> temp;
    if (!nested) {
        m_gUpdateNameInProgress = 1;
        // Built from the old identity, which UpdateNameSelf replaces later. Nested renames have no
        // load state of their own and pass null on.
        temp.emplace(m_identity, kRenameLoadFlags);
    }
    // With a close operation open, a Purge during the rename only queues its object, which leaves
    // when the operation finishes.
    bool const closing = !nested && !CloseOpInProgress();
    if (closing)
        StartCloseOp(1, 0, 0);
    if (action != kDetachRefers) {
        LoadState* const ls = temp ? temp->get() : nullptr;
        FinishPartialLoad(ls);
        UpdateNamePreflight(ls);
    }
    // An error is only reported, since the recalculation, the marks and the close operation must
    // be brought to an end in any case.
    if (MgErr err = UpdateNameSelf(newIdent, action)) {
        if (err == mFullErr)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
                << "Ran out of memory during UpdateNameSelf for new ident [" << newIdent << "]";
        else
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                << "Error " << int32_t(err) << " encountered in UpdateNameSelf for new ident [" << newIdent << "]";
    }
    if (recalculating) {
        MgErr err = real->RecalculateSetOfBadSubObjs();
        if (!err)
            err = FinishLinkObjErrRecalculation(real, wasBad ? 1 : 0);
        if (err)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                << "error in UpdateName when finishing error propagation. err=" << int32_t(err);
    }
    if (!nested) {
        ClearMarksForUpdateNamePreflight();
        temp.reset();
        m_gUpdateNameInProgress = 0;
    }
    if (closing)
        FinishCloseOp(0);
    return mgNoErr;
}

MgErr LinkObj::UpdateNameSelf(LinkIdentity const& newIdent, ReferAction action) {
    MgErr const head = UpdateNameSelfHead(newIdent, action);
    // Runs even when the head failed, so that the referrers still follow; the head's error takes
    // precedence.
    MgErr const tail = UpdateNameSelfTail(newIdent, action);
    return head ? head : tail;
}

MgErr LinkObj::UpdateNameSelfHead(LinkIdentity const& newIdent, ReferAction action) {
    AssertLinkGraphThread();
    // In this case the object stays in its bucket and no references are merged.
    if (m_identity.Compare(newIdent) == 0) {
        // The same names and context: only the path may change.
        m_identity = newIdent;
        return mgNoErr;
    }
    MgErr kept = mgNoErr;
    if (action == kDetachRefers) {
        for (int32_t i = m_refdBy.Size() - 1; i >= 0; --i) {
            // Patch may take out more than one reference, so the index is lowered until it is
            // inside the list again.
            if (i >= m_refdBy.Size())
                continue;
            MgErr const err = m_refdBy[i]->Patch(nullptr);
            if (!kept)
                kept = err;
        }
    }
    // Has to run under the old identity, whose hash names the bucket the object is in; Register
    // then enters it under the new one.
    Unregister();
    m_identity = newIdent;
    Register();
    MgErr const merged = MergeDuplicateRefers();
    if (!kept)
        kept = merged;
    Resolve(nullptr);
    return kept;
}

// Looks through the new bucket for references that have no refee but match this object. If a
// referrer already held this object and also had an unresolved reference of the same type to the
// new name, both would now name one object, so the second is merged into the first.
MgErr LinkObj::MergeDuplicateRefers() {
    if (m_refdBy.Size() == 0)
        return mgNoErr;
    CheckLinkErrs();
    LinkObjBucket* const bucket = LinkBucket(m_identity.GetHash());
    if (!bucket)
        return mgNoErr;
    for (int32_t i = 0; i < bucket->refs.Size(); ++i) {
        LinkRef* const waiting = bucket->refs[i];
        if (waiting->GetRefee() || !waiting->LinkObjMatch(this, nullptr))
            continue;
        for (LinkRef* existing : m_refdBy) {
            if (existing != waiting && existing->GetRefer() == waiting->GetRefer() &&
                existing->GetType() == waiting->GetType()) {
                existing->MergeRef(waiting);
                // When the waiting one left the bucket, look at this index again.
                if (i >= bucket->refs.Size() || bucket->refs[i] != waiting)
                    --i;
                // Leaves the loop at once, because the merge may have changed the list being
                // walked.
                break;
            }
        }
    }
    return mgNoErr;
}

MgErr LinkObj::UpdateNameSelfTail(LinkIdentity const& newIdent, ReferAction action) {
    AssertLinkGraphThread();
    for (int32_t i = m_refdBy.Size() - 1; i >= 0; --i) {
        if (i >= m_refdBy.Size()) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "unexpected";
            // The loop's own step then lands on the last element. If five references shrink to two
            // during the call at index 4, index 3 is past the end, is set to 2 and goes on at 1.
            i = m_refdBy.Size();
            continue;
        }
        m_refdBy[i]->UpdateNameAndResolve(newIdent, action == kFollowRefers ? 1 : 0);
    }
    return mgNoErr;
}
