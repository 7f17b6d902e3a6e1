#include "linker/refs/VICallerCallee.h"

#include <cstdint>
#include <set>
#include <vector>

#include "exec/sched/ExecPosting.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/VIToVILinkRef";
// The internal message that rebuilds the VI hierarchy.
constexpr int32_t kBuildVIHierarchyMessage = 5;
// Execution-state bit of a VI in a run.
constexpr uint32_t kExecActive = 0x2;

bool Contains(VIList const& list, VirtualInstrument* vi) {
    for (int32_t i = 0; i < list.Size(); ++i)
        if (list[i] == vi)
            return true;
    return false;
}

// Appends when absent; true when it did.
bool AddOnce(VIList& list, VirtualInstrument* vi) {
    return !Contains(list, vi) && list.Insert(vi, VIList::kEnd) == 0;
}

// Removes every occurrence; true when there was one.
bool RemoveAll(VIList& list, VirtualInstrument* vi) {
    bool removed = false;
    for (int32_t i = list.Size() - 1; i >= 0; --i)
        if (list[i] == vi) {
            list.Delete(i);
            removed = true;
        }
    return removed;
}

}  // namespace

void LinkCallerAndCallee(VirtualInstrument* caller, VirtualInstrument* callee, bool progRet) {
    bool const calleeAdded = AddOnce(caller->Callees(), callee);
    bool const callerAdded = AddOnce(callee->Callers(), caller);
    if (progRet)
        AddOnce(callee->ProgRetCallers(), caller);
    if (calleeAdded || callerAdded)
        PostBuildVIHierEvt();
    // The set follows the new call: the callee before its caller.
    int32_t const callerWasOn = RemoveFromTestSet(caller);
    if (RemoveFromTestSet(callee))
        AddToTestSet(callee);
    if (callerWasOn)
        AddToTestSet(caller);
    MarkCallerOfUnrunnable(caller, callee);
}

void MarkCallerOfUnrunnable(VirtualInstrument* caller, VirtualInstrument* callee) {
    if ((caller->GetVIFlags() & kVIBadSubVI) || VIIsRunnableCallee(callee))
        return;
    caller->SetVIFlags(caller->GetVIFlags() | kVIBadSubVI);
    ChgVIState(caller, 1);
}

void UnlinkCallerAndCallee(VirtualInstrument* caller, VirtualInstrument* callee, bool progRet) {
    bool const calleeRemoved = RemoveAll(caller->Callees(), callee);
    bool const callerRemoved = RemoveAll(callee->Callers(), caller);
    if (progRet)
        RemoveAll(callee->ProgRetCallers(), caller);
    if (calleeRemoved || callerRemoved)
        PostBuildVIHierEvt();
    if (RemoveFromTestSet(callee)) {
        int32_t const callerWasOn = RemoveFromTestSet(caller);
        AddToTestSet(callee);
        if (callerWasOn)
            AddToTestSet(caller);
    }
    RecheckCallerOfUnrunnable(caller, callee);
}

void RecheckCallerOfUnrunnable(VirtualInstrument* caller, VirtualInstrument* callee) {
    VILinkObj const* const obj = caller->GetLinkObj();
    if ((caller->GetVIFlags() & kVIBadSubVI) && obj && !obj->HasDynFlags(kLinkObjRemoving) &&
        !(caller->GetVIFlags3() & kVIDisposing) && !VIIsRunnableCallee(callee))
        RecheckBadSubVIs(caller);
}

int32_t VIIsInCallerChain(VirtualInstrument* caller, unsigned char const* name) {
    if (!caller || !name)
        return 0;
    std::set<VirtualInstrument*> seen{caller};
    std::vector<VirtualInstrument*> pending{caller};
    while (!pending.empty()) {
        VirtualInstrument* const vi = pending.back();
        pending.pop_back();
        if (PStrCaseCmp(vi->Identity().GetQualifiedPName(), name) == 0)
            return 1;
        VIList const& callers = vi->Callers();
        for (int32_t i = 0; i < callers.Size(); ++i)
            if (callers[i] && seen.insert(callers[i]).second)
                pending.push_back(callers[i]);
    }
    return 0;
}

int32_t VIIsRunnableCallee(VirtualInstrument* vi) {
    if (!vi)
        return 0;
    if ((vi->GetExecState() & kExecActive) && (!vi->IsReentrant() || vi->IsClone()))
        return 0;
    return 1;
}

void RecheckBadSubVIs(VirtualInstrument* vi) {
    if (!vi)
        return;
    VIList const& callees = vi->Callees();
    for (int32_t i = 0; i < callees.Size(); ++i) {
        VirtualInstrument* const callee = callees[i];
        if (!callee)
            continue;
        if (callee->IsReentrant() && !callee->IsClone()) {
            VIList const* const clones = callee->Clones();
            if (!clones || clones->Size() == 0) {
                DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "why no clones??";
                continue;
            }
            for (int32_t c = 0; c < clones->Size(); ++c)
                if (!VIIsRunnableCallee((*clones)[c]))
                    return;
        } else if (!VIIsRunnableCallee(callee)) {
            return;
        }
    }
    vi->SetVIFlags(vi->GetVIFlags() & ~kVIBadSubVI);
    ChgVIState(vi, 0);
}

void SetDocMod(VirtualInstrument* vi, int32_t handle, uint32_t mask) {
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "Doc Mod in RT!!!!! vi " << vi << "  h " << reinterpret_cast<void const*>(static_cast<intptr_t>(handle))
        << "  modMask " << DbgFmtType<unsigned long>(mask, "%lx");
}

void PostBuildVIHierEvt() {
    // One waiting message rebuilds for every post before it is taken.
    constexpr int32_t kDropIfEqual = 1;
    constexpr int32_t kOutermostLoop = 1;
    constexpr int32_t kCallLevel = 1;
    ExecPostZBMessage(static_cast<int32_t>(wAPPWIND), kBuildVIHierarchyMessage, 0, 0, 0, 0, 0, kDropIfEqual,
                      kOutermostLoop, kCallLevel);
}

void AddProgRetCaller(VirtualInstrument* callee, VirtualInstrument* caller) {
    AddOnce(callee->ProgRetCallers(), caller);
}

void RemoveProgRetCaller(VirtualInstrument* callee, VirtualInstrument* caller) {
    RemoveAll(callee->ProgRetCallers(), caller);
}
