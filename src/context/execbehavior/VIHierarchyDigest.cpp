#include "context/execbehavior/VIHierarchyDigest.h"

#include <array>
#include <cstring>
#include <set>
#include <unordered_set>
#include <vector>

#include "context/execbehavior/ExecBehaviorServices.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/MD5.h"

namespace {

// The callee iterator's flag for the VIs a VI calls.
constexpr int32_t kCalleesOfVI = 1;

using Value = std::array<unsigned char, 16>;

// Ordered as byte-wise comparison of unsigned bytes orders them.
std::set<Value> HierarchyValues(VirtualInstrument* top, int32_t selector) {
    ExecBehaviorServices const& services = GetExecBehaviorServices();
    std::set<Value> values;
    std::unordered_set<VirtualInstrument*> visited{top};
    std::vector<VirtualInstrument*> pending{top};
    std::vector<VirtualInstrument*> callees;
    while (!pending.empty()) {
        VirtualInstrument* vi = pending.back();
        pending.pop_back();
        Value value{};
        if (services.viDigestValue)
            services.viDigestValue(vi, selector, value.data());
        values.insert(value);
        callees.clear();
        if (services.viCallees)
            services.viCallees(vi, kCalleesOfVI, &callees);
        for (VirtualInstrument* callee : callees)
            if (callee && visited.insert(callee).second)
                pending.push_back(callee);
    }
    return values;
}

}  // namespace

MgErr ComputeVIHierarchyDigest(VirtualInstrument* vi, LStr*** out, int32_t, int32_t, int32_t selector) {
    if (!vi || !out)
        return mgArgErr;
    const std::set<Value> values = HierarchyValues(vi, selector);
    UHandle text = DSNewHandle(512);
    if (!text)
        return mFullErr;
    auto* bytes = reinterpret_cast<LStr**>(text);
    (*bytes)->cnt = 0;
    for (Value const& value : values) {
        const int32_t length = (*bytes)->cnt;
        if (MgErr err = DSSetHandleSize(text, static_cast<uint32_t>(length) + 24)) {
            DSDisposeHandle(text);
            return err;
        }
        std::memcpy((*bytes)->str + length, value.data(), value.size());
        (*bytes)->cnt = length + static_cast<int32_t>(value.size());
    }
    MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(out), 20);
    if (err == mgNoErr) {
        ComputeMD5((*bytes)->str, static_cast<uint32_t>((*bytes)->cnt), (**out)->str);
        (**out)->cnt = 16;
    }
    DSDisposeHandle(text);
    return err;
}
