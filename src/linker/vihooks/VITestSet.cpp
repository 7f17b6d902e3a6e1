/*
 * Threads VIs into their context's list and keeps callees nearer the head than their callers.
 * AddToTestSet finds the place in one walk; when a caller turns out to stand before a callee, it
 * takes the callers off with RemoveFromTestSet and adds them again, which may recurse further. The
 * two changing functions lock TestSetMutex themselves. TestSetCount and IsValidVI walk without
 * locking, so a walk from another thread has to hold the mutex around the call.
 */
#include "linker/vihooks/VITestSet.h"

#include "context/app/ZBContext.h"
#include "linker/base/LinkGraphThread.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/instr";

bool InList(GenericList<VirtualInstrument*> const& list, VirtualInstrument const* vi) {
    for (int32_t i = 0; i < list.Size(); ++i)
        if (list[i] == vi)
            return true;
    return false;
}

// The context keeps the head in two fields; writing them together keeps them in agreement.
void SetHead(ZBContext* context, VirtualInstrument* vi) {
    context->SetFirstVI(vi);
    context->SetFirstTestSetVI(vi);
}

// Links vi in after prev (at the head for null).
void InsertAfter(ZBContext* context, VirtualInstrument* prev, VirtualInstrument* vi) {
    // Read before any link changes, since the old successor is lost once prev or the head is
    // rewritten. On an empty list both neighbours are null and the VI becomes head and tail.
    VirtualInstrument* const next = prev ? prev->NextInTestSet() : context->FirstVI();
    vi->SetPrevInTestSet(prev);
    vi->SetNextInTestSet(next);
    if (prev)
        prev->SetNextInTestSet(vi);
    else
        SetHead(context, vi);
    if (next)
        next->SetPrevInTestSet(vi);
    else
        context->SetLastTestSetVI(vi);
}

// The first clone the main data space names, else the first of the list.
VirtualInstrument* FirstCloneOf(VirtualInstrument const* vi) {
    if (DataSpace* const ds = vi->GetDataBlock())
        if (VirtualInstrument* const first = ds->Life().firstClone)
            return first;
    VIList const* const clones = vi->Clones();
    return clones && clones->Size() > 0 ? (*clones)[0] : nullptr;
}

}  // namespace

VirtualInstrument* TestSetHead(ZBContext const* context) {
    return context ? context->FirstVI() : nullptr;
}

VirtualInstrument* TestSetTail(ZBContext const* context) {
    return context ? context->LastTestSetVI() : nullptr;
}

int32_t TestSetCount(ZBContext const* context) {
    int32_t n = 0;
    for (VirtualInstrument* vi = TestSetHead(context); vi; vi = vi->NextInTestSet())
        ++n;
    return n;
}

// Recursive because AddToTestSet calls RemoveFromTestSet and itself while it holds the lock.
std::recursive_mutex& TestSetMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

void AddToTestSet(VirtualInstrument* vi) {
    AssertLinkGraphThread();
    std::lock_guard<std::recursive_mutex> const lock(TestSetMutex());
    if (!vi || vi->GetVIType() == VirtualInstrument::kProbeVI)
        return;
    ZBContext* const context = vi->Identity().GetContext();
    if (!context) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "VI doesn't have zbContext field set properly";
        return;
    }
    // A VI alone on the list has two null links, so the links cannot show that it is there; the
    // comparison with head and tail does.
    if (vi == context->FirstVI() || vi == context->LastTestSetVI() || vi->NextInTestSet() || vi->PrevInTestSet()) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << vi << " already on TestSet";
        return;
    }
    GenericList<VirtualInstrument*> const& callees = vi->Callees();
    GenericList<VirtualInstrument*> const& callers = vi->Callers();
    int32_t n = callees.Size();
    VirtualInstrument* lastCallee = nullptr;
    bool callerSeen = false;
    bool broken = false;
    // The walk ends once all callees are found, as a caller met later already stands behind the
    // insertion place. Without callees it does not run and the VI becomes the head. Example: with
    // caller A before callee B, B is found after a caller, so the VI goes behind B and A is moved.
    for (VirtualInstrument* v = context->FirstVI(); v && n > 0; v = v->NextInTestSet()) {
        if (InList(callees, v)) {
            --n;
            lastCallee = v;
            if (callerSeen)
                broken = true;
        } else if (!callerSeen && InList(callers, v)) {
            callerSeen = true;
        }
    }
    InsertAfter(context, lastCallee, vi);
    if (!broken)
        return;
    // The callers that stand before it move behind it. The list is copied:
    // re-adding a caller may move further VIs.
    GenericList<VirtualInstrument*> const moving(callers);
    // A caller that is not on the set gives 0 and stays off. One that already stood behind the VI
    // is moved too.
    for (int32_t i = 0; i < moving.Size(); ++i)
        if (RemoveFromTestSet(moving[i]))
            AddToTestSet(moving[i]);
}

int32_t RemoveFromTestSet(VirtualInstrument* vi) {
    AssertLinkGraphThread();
    std::lock_guard<std::recursive_mutex> const lock(TestSetMutex());
    if (!vi)
        return 0;
    ZBContext* const context = vi->Identity().GetContext();
    if (!context)
        return 0;
    VirtualInstrument* const prev = vi->PrevInTestSet();
    VirtualInstrument* const next = vi->NextInTestSet();
    // Having no neighbours means off the list, unless the VI is its only member and so the head.
    if (!prev && !next && vi != context->FirstVI())
        return 0;
    if (prev)
        prev->SetNextInTestSet(next);
    else
        SetHead(context, next);
    if (next)
        next->SetPrevInTestSet(prev);
    else
        context->SetLastTestSetVI(prev);
    // AddToTestSet takes a VI with a link left for one already on the set, so a moved caller could
    // not be added again without this.
    vi->SetNextInTestSet(nullptr);
    vi->SetPrevInTestSet(nullptr);
    return 1;
}

// The pointer is only compared, not followed, so it may name a VI that is gone; a new VI at the
// same address would match.
int32_t IsValidVI(VirtualInstrument const* p) {
    if (!p)
        return 0;
    for (ZBContext* context : ZBContextList().Items())
        for (VirtualInstrument* v = context->FirstVI(); v; v = v->NextInTestSet()) {
            if (v == p)
                return 1;
            for (VirtualInstrument* clone = FirstCloneOf(v); clone; clone = clone->NextClone())
                if (clone == p)
                    return 1;
        }
    return 0;
}
