#include "editor/vistate/VITreeCode.h"

#include <set>
#include <vector>

#include "exec/sched/VIExecState.h"
#include "vi/VirtualInstrument.h"

namespace vistate {

int32_t CheckVITreeCode(VirtualInstrument* vi, int32_t) {
    if (!vi)
        return 0;
    std::set<VirtualInstrument*> seen{vi};
    std::vector<VirtualInstrument*> pending{vi};
    while (!pending.empty()) {
        VirtualInstrument* const current = pending.back();
        pending.pop_back();
        if (IsRunnableVIType(current->GetVIType()) && (current->GetVIInstrState() & kInstrCodeNeedsWork))
            return 1;
        VIList const& callees = current->Callees();
        for (int32_t i = 0; i < callees.Size(); ++i)
            if (callees[i] && seen.insert(callees[i]).second)
                pending.push_back(callees[i]);
    }
    return 0;
}

}  // namespace vistate
