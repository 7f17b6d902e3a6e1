/*
 * Marks the VIs reachable from VIs without callers by a bit in viFlags2, and tells from those
 * marks which VI is a root. BuildVIHierarchy clears the bit everywhere, then runs MarkVIHierarchy
 * from each start it finds; IsVIHierarchyRoot just reads the marks, so they must be up to date.
 * The bit doubles as the visited flag of the walk.
 */
#include "panel/load/VIHierarchy.h"

#include <vector>

#include "context/app/ContextListIter.h"
#include "context/app/ContextVIQueries.h"
#include "linker/vihooks/VITestSet.h"
#include "vi/VirtualInstrument.h"

namespace {

bool IsMarked(VirtualInstrument const* vi) {
    return (vi->GetVIFlags2() & kVIHierarchyMark) != 0;
}

bool IsLeftOut(VirtualInstrument const* vi) {
    return VIOrCloneSourceTestFlag4(vi);
}

template <class Visit>
void ForEachVI(Visit visit) {
    ContextListIter contexts;
    for (ZBContext* c = contexts.GetContext(); c; c = contexts.NextContext())
        for (VirtualInstrument* vi = TestSetHead(c); vi; vi = vi->NextInTestSet())
            visit(vi);
}

}  // namespace

void SetVIFlags2InAllContexts(bool set, uint32_t mask) {
    ForEachVI([set, mask](VirtualInstrument* vi) {
        vi->SetVIFlags2(set ? vi->GetVIFlags2() | mask : vi->GetVIFlags2() & ~mask);
    });
}

// Depth first through an explicit stack, so that long call chains cannot
// exhaust the thread's stack; callees are visited in list order.
void MarkVIHierarchy(VirtualInstrument* vi) {
    if (!vi)
        return;
    struct Frame {
        VirtualInstrument* vi;
        int32_t next;
    };
    // The start is marked without the left-out test, which BuildVIHierarchy makes before its call.
    vi->SetVIFlags2(vi->GetVIFlags2() | kVIHierarchyMark);
    std::vector<Frame> stack{{vi, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        VIList const& callees = top.vi->Callees();
        if (top.next >= callees.Size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the push below, because push_back may move the frames and
        // leave top dangling.
        VirtualInstrument* const callee = callees[top.next++];
        if (callee && !IsMarked(callee) && !IsLeftOut(callee)) {
            // Marked when pushed, so a callee reached twice or a recursive call is stacked once
            // and the loop ends.
            callee->SetVIFlags2(callee->GetVIFlags2() | kVIHierarchyMark);
            stack.push_back({callee, 0});
        }
    }
}

bool IsVIHierarchyRoot(VirtualInstrument const* vi) {
    if (!vi || IsLeftOut(vi) || !IsMarked(vi))
        return false;
    VirtualInstrument::CallersIter it(vi);
    for (VirtualInstrument* caller = it.Reset(); caller; caller = it.Next())
        if (IsMarked(caller))
            return false;
    return true;
}

void BuildVIHierarchy() {
    SetVIFlags2InAllContexts(false, kVIHierarchyMark);
    ForEachVI([](VirtualInstrument* vi) {
        // VIs that call each other in a ring and have no caller outside it stay unmarked, as each
        // has a caller.
        if (!IsLeftOut(vi) && !IsMarked(vi) && VirtualInstrument::CallersIter(vi).CountVIs() == 0)
            MarkVIHierarchy(vi);
    });
}
