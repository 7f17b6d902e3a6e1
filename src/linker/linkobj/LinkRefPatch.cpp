// LinkRef::Patch: the change of refee with the good and bad bookkeeping of
// the refer, the new refee and the former one around it.

#include <set>

#include "linker/base/LinkGraphThread.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkObjKeepAlive.h"
#include "linker/linkobj/LinkObjRedoSet.h"
#include "linker/linkobj/LinkRef.h"

namespace {

constexpr MgErr kPatchDeclined = 43;  // counts as success

bool QueuedForClosing(LinkObj const* obj) {
    return obj->HasDynFlags(kLinkObjRemoving) || obj->CloseOpQueued();
}

// Every reference of the refer other than ref has a refee or consents to
// its purge.
bool OtherRefsResolved(LinkObj const* refer, LinkRef const* ref) {
    for (AllRefsIterator it(refer->GetRefs()); it.NotDone(); it.Increment()) {
        LinkRef const* const other = it.Current();
        if (other != ref && !other->GetRefee() && !other->ConsentsToPurgeRefee())
            return false;
    }
    return true;
}

// The closing of step 11: the recalculation opened on the real refer, or
// the refer's retest. It runs once, also when the patch ends early or by
// an exception.
class PatchClosing {
public:
    PatchClosing(LinkObj* real, bool recalculate) : m_real(real), m_recalculate(recalculate) {}
    ~PatchClosing() { Close(); }
    PatchClosing(PatchClosing const&) = delete;
    PatchClosing& operator=(PatchClosing const&) = delete;

    MgErr Open() { return m_recalculate ? LinkObj::StartLinkObjErrRecalculation(m_real, &m_wasBad) : mgNoErr; }
    MgErr Close() {
        if (m_closed)
            return mgNoErr;
        m_closed = true;
        if (m_recalculate) {
            MgErr const recalc = m_real->RecalculateSetOfBadSubObjs();
            MgErr const finish = LinkObj::FinishLinkObjErrRecalculation(m_real, m_wasBad ? 1 : 0);
            return recalc ? recalc : finish;
        }
        if (m_real && !QueuedForClosing(m_real))
            return LinkObj::TestIfSelfChangedGoodBadState(m_real, nullptr);
        return mgNoErr;
    }

private:
    LinkObj* m_real;
    bool m_recalculate;
    bool m_wasBad = true;
    bool m_closed = false;
};

// Bit 0x100 of the reference while PatchCore runs.
class PatchInProgress {
public:
    explicit PatchInProgress(LinkRef* ref) : m_ref(ref) { m_ref->SetFlags(kLinkRefPatchInProgress); }
    ~PatchInProgress() { m_ref->ClearFlags(kLinkRefPatchInProgress); }
    PatchInProgress(PatchInProgress const&) = delete;
    PatchInProgress& operator=(PatchInProgress const&) = delete;

private:
    LinkRef* m_ref;
};

// A new refee that is bad only because of the refer retests itself.
MgErr RetestNewRefeeState(LinkObj* refee, LinkObj* refer) {
    LinkObj* const real = refee ? refee->GetRealLinkObjForErrReport() : nullptr;
    if (real && real->ErrReport().IsBadOrFlaggedBesides(nullptr) && !real->ErrReport().IsBadOrFlaggedBesides(refer))
        return LinkObj::TestIfSelfChangedGoodBadState(real, refer);
    return mgNoErr;
}

}  // namespace

MgErr LinkRef::Patch(LinkObj* refee) {
    AssertLinkGraphThread();
    LinkObj* const refer = GetRefer();
    LinkObj* const real = refer ? refer->GetRealLinkObjForErrReport() : nullptr;
    if (refee)
        SetFlags(kLinkRefExpectsRefee);
    // This reference is the last missing one of a bad refer.
    bool const recalculate = real && refee && !GetRefee() && !ConsentsToPurgeRefee() &&
                             real->ErrReport().IsBadBesides(nullptr) && !real->HasDynFlags(kLinkObjRecalcPending) &&
                             !QueuedForClosing(real) && OtherRefsResolved(real, this);
    PatchClosing closing(real, recalculate);
    MgErr err = closing.Open();
    if (!err)
        err = RetestNewRefeeState(refee, refer);
    LinkObj* const former = GetRefee();
    LinkObjKeepAlive const formerReal(former ? former->GetRealLinkObjForErrReport() : nullptr);
    std::set<LinkObj*> redo;
    if (!err && formerReal.get())
        err = RedoTellRefersForFormerRefee(formerReal.get(), this, &redo);
    if (!err && real)
        err = AddSubObjsToNeedToRedoSet(real, this, &redo);
    if (!err) {
        PatchInProgress const patching(this);
        err = PatchCore(refee);
        if (err == kPatchDeclined)
            err = mgNoErr;
    }
    if (!err)
        err = RedoTellRefersThatIAmBadForSet(refee ? refee->GetRealLinkObjForErrReport() : nullptr, redo);
    if (!err && formerReal.get() && !QueuedForClosing(formerReal.get()))
        err = LinkObj::TestIfSelfChangedGoodBadState(formerReal.get(), nullptr);
    MgErr const closed = closing.Close();
    return err ? err : closed;
}
