// Removal, purge protections, the purge test, the consent protocol of a
// group that may leave together, and the close operation's order.

#include "context/app/ZBContext.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/base/LinkObjWalk.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/LinkObj";

// A broadcast operation on one object.
struct BroadcastCall {
    enum Op { kMark, kTestClear, kClear };
    Op op;
    LinkObj* obj;
    // Read by kMark alone; the other two operations pass 0.
    uint64_t mark;

    bool operator()() const {
        switch (op) {
        case kMark:
            obj->BroadcastNeedsRemoveMark(mark);
            break;
        case kTestClear:
            obj->BroadcastNeedsRemoveTestClear();
            break;
        case kClear:
            obj->BroadcastNeedsRemoveClear();
            break;
        }
        return true;
    }
};

struct PurgeTestCall {
    LinkObj const* obj;
    bool operator()() const { return obj->CanBePurged_Recurse(); }
};

// One walk for each kind of call. An operation started through a walk hands its neighbours to the
// same walk, so Run must bear being called from within a call.
LinkObjWalk<BroadcastCall> s_broadcasts;
LinkObjWalk<PurgeTestCall> s_purgeTests;

// Hands the broadcast on to the refees held without consent to their purge.
void BroadcastToKeptRefees(LinkRefList const& refs, BroadcastCall::Op op, uint64_t mark) {
    for (LinkRef* ref : refs)
        if (!ref->ConsentsToPurgeRefee())
            if (LinkObj* refee = ref->GetRefee())
                s_broadcasts.Run({op, refee, mark});
}

bool IsPrivateContext(ZBContext const* context) {
    return context && (context->ConceptionFlags() & ZBContext::kConceptionPrivate);
}

}  // namespace

uint64_t LinkObj::gPurgeScratchCallCounter = 0;

MgErr LinkObj::RemoveRecurse() {
    return Remove(1);
}

MgErr LinkObj::RemoveNoRecurse() {
    return Remove(0);
}

MgErr LinkObj::Remove(int32_t recurse) {
    AssertLinkGraphThread();
    // An object on a close list passes only with kLinkObjRemoving set, the flag that
    // BroadcastNeedsRemoveMark gives; one still queued does not pass even with it.
    if ((HasDynFlags(kLinkObjOnCloseList | kLinkObjOnPurgeList) && !HasDynFlags(kLinkObjRemoving)) ||
        m_closeOpQueued) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort)
            << "Attempting to remove " << m_identity
            << " already on the close lists that close operation DID NOT APPROVE. There is no safe way to recover.";
    }
    SetDynFlags(kLinkObjRemoving);
    // Has to come before the frozen flag is set: the error report answers false for a frozen
    // owner, so the old bad state could no longer be read.
    if (GetRealLinkObjForErrReport() == this)
        StartLinkObjErrRecalculation(this, nullptr);
    SetDynFlags(kLinkObjRecalcPending | kLinkObjFrozen);
    // Each step takes the first reference out of its list; one that stays is
    // taken out here, so that the loop ends.
    while (m_refdBy.Size() > 0) {
        LinkRef* const ref = m_refdBy[0];
        ref->Patch(nullptr);
        if (m_refdBy.Size() > 0 && m_refdBy[0] == ref) {
            NoteLinkGraphChange();
            m_refdBy.Delete(0);
        }
    }
    // recurse only selects the call that each reference gets; the list is emptied either way.
    while (m_refs.Size() > 0) {
        LinkRef* const ref = m_refs[0];
        if (recurse)
            ref->RemoveRecurse();
        else
            ref->RemoveNoRecurse();
        if (m_refs.Size() > 0 && m_refs[0] == ref) {
            NoteLinkGraphChange();
            m_refs.Delete(0);
        }
    }
    LeakProofRemove();
    // The buckets and the close operation must let go of the pointer while the object still
    // exists. After the delete neither this method nor its caller may touch the object.
    Unregister();
    CloseOpForget(this);
    delete this;
    return mgNoErr;
}

// Answers 1 only when this call ran its own close operation and no object of that identity is
// found afterwards. A 0 can also mean that an outer operation still has the object to deal with.
int32_t LinkObj::Purge(int32_t closeIt, int32_t closeArg) {
    AssertLinkGraphThread();
    // The object may be gone once the close operation has finished.
    LinkIdentity const identity(m_identity);
    bool const started = !CloseOpInProgress() && StartCloseOp(closeIt == 0, closeArg != 0, 0) == mgNoErr;
    // An object already on a list or being removed is not queued a second time. If queuing fails,
    // a close operation started here must still be finished.
    if (!HasDynFlags(kLinkObjOnCloseList | kLinkObjOnPurgeList | kLinkObjRemoving) &&
        CloseOpEnqueue(this, closeIt) != mgNoErr) {
        if (started)
            FinishCloseOp(0);
        return 0;
    }
    // An outer close operation takes the object when it finishes.
    if (!started)
        return 0;
    FinishCloseOp(0);
    return FindLinkObj(identity, 0) ? 0 : 1;
}

// Counts protections: release 0 adds one, any other value takes one back. After two protections
// and one release the count is 1 and CanBeRemovedAlone still answers false. The count stops at 0.
void LinkObj::SetPurgeability(int32_t release) {
    AssertLinkGraphThread();
    if (!release) {
        ++m_purgeability;
    } else if (m_purgeability == 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Someone tried to take LinkObj purgeability count negative!";
    } else {
        --m_purgeability;
    }
}

bool LinkObj::CanBeRemovedAlone() const {
    AssertLinkGraphThread();
    return m_purgeability == 0 && !HasDynFlags(kLinkObjIncomplete);
}

bool LinkObj::CanBePurged() {
    AssertLinkGraphThread();
    // A new number makes the stamps of earlier tests stale, so no object has to be reset.
    ++gPurgeScratchCallCounter;
    return CanBePurged_Recurse();
}

bool LinkObj::CanBePurged_Recurse() const {
    AssertLinkGraphThread();
    // An object met again in the same test answers what it answered alone,
    // so cycles end.
    if (m_purgeStamp == gPurgeScratchCallCounter)
        return m_purgeCache != 0;
    m_purgeStamp = gPurgeScratchCallCounter;
    // Stored before the referrers are asked. If A and B hold each other, A stores 1 and asks B; B
    // stores 1, meets A again and reads its 1, so the cycle alone prevents nothing.
    m_purgeCache = CanBeRemovedAlone() ? 1 : 0;
    if (!m_purgeCache)
        return false;
    // Each referrer that does not consent must itself be purgeable. A reference without a referrer
    // is no hindrance here, unlike in HasConsentToPurge.
    for (LinkRef* ref : GetRefdBy())
        if (!ref->ConsentsToPurgeRefee())
            if (LinkObj* refer = ref->GetRefer())
                if (!s_purgeTests.Run({refer}))
                    return false;
    return true;
}

bool LinkObj::HasConsentToPurge() const {
    AssertLinkGraphThread();
    for (LinkRef* ref : GetRefdBy()) {
        if (ref->ConsentsToPurgeRefee())
            continue;
        LinkObj const* refer = ref->GetRefer();
        // A referrer that does not consent is acceptable only if it is marked to leave as well. An
        // object without referrers has consent.
        if (!refer || !refer->HasDynFlags(kLinkObjNeedsRemove))
            return false;
    }
    return true;
}

int32_t LinkObj::BroadcastNeedsRemoveMark(uint64_t mark) {
    AssertLinkGraphThread();
    if (HasDynFlags(kLinkObjNeedsRemove))
        return 1;
    // Set before the mark is handed on, so that a cycle comes back to a marked object and ends.
    SetDynFlags(mark | kLinkObjNeedsRemove | kLinkObjRemoving);
    BroadcastToKeptRefees(m_refs, BroadcastCall::kMark, mark);
    return 0;
}

// Runs after the marking, since it relies on the marks of the referrers. If B is held by the
// marked A and by an unmarked C, C denies consent and B loses its mark, and with it the refees
// that B keeps.
int32_t LinkObj::BroadcastNeedsRemoveTestClear() {
    AssertLinkGraphThread();
    if (HasDynFlags(kLinkObjConsentVisited) || !HasDynFlags(kLinkObjNeedsRemove))
        return 1;
    SetDynFlags(kLinkObjConsentVisited);
    if (!HasConsentToPurge() || !CanBeRemovedAlone()) {
        BroadcastNeedsRemoveClear();
        return 0;
    }
    BroadcastToKeptRefees(m_refs, BroadcastCall::kTestClear, 0);
    return 0;
}

int32_t LinkObj::BroadcastNeedsRemoveClear() {
    AssertLinkGraphThread();
    if (!HasDynFlags(kLinkObjNeedsRemove))
        return 1;
    // Takes back this one flag; the others set by the marking stay. Cleared before it is handed
    // on, so that cycles end.
    ClearDynFlags(kLinkObjNeedsRemove);
    BroadcastToKeptRefees(m_refs, BroadcastCall::kClear, 0);
    return 0;
}

uint8_t LinkObj::QueuePriority() const {
    AssertLinkGraphThread();
    ZBContext const* const context = m_identity.GetContext();
    int32_t level = 10;
    if (IsPrivateContext(context)) {
        unsigned char const* const name = context->GetName();
        // Names are Pascal strings with the length in the first byte: \x12 is 18 characters, \x0b
        // is 11. A changed name needs its length changed too, and one that began with a hex digit
        // would run into the escape.
        if (PStrEqual(name, reinterpret_cast<unsigned char const*>("\x12QL.ZB.SxZbProvider")))
            level = 2;
        else if (PStrEqual(name, reinterpret_cast<unsigned char const*>("\x12QL.ZB.ZIdevCodeGen")) ||
                 PStrEqual(name, reinterpret_cast<unsigned char const*>("\x0bQL.ZB.ZIdev")))
            level = 4;
        else
            level = 8;
    }
    // Level 10 gives 167, 8 gives 135, 4 gives 71 and 2 gives 39, all within a byte. The highest
    // leaves first, so objects outside private contexts go before those inside.
    return static_cast<uint8_t>(level * 16 + 7);
}

bool LinkObj::CloseOpCompare(LinkObj const& other) const {
    // Strictly less, as the standard heap functions require: of two equal priorities neither is
    // below the other.
    return QueuePriority() < other.QueuePriority();
}
