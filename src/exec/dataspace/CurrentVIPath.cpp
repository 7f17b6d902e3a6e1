#include "exec/dataspace/CurrentVIPath.h"

#include <algorithm>
#include <cstring>

#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecVIServices.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"

namespace {

VirtualInstrument* CurrentVI() {
    ExecContext const* const context = GetCurrentEC();
    QElement const* const element = context ? RelaxedLoad(context->current) : nullptr;
    DSHeader const* const ds = element ? element->ds : nullptr;
    auto* const vi = ds ? static_cast<VirtualInstrument*>(ds->vi) : nullptr;
    if (vi && (ExecVIFlags3(vi) & kVIFlag3Clone))
        if (VirtualInstrument* const source = ExecVICloneSource(vi))
            return source;
    return vi;
}

}  // namespace

extern "C" MgErr GetCurrentExecutingVIPath(char* buffer, int32_t size) {
    VirtualInstrument* const vi = CurrentVI();
    if (!vi)
        return 1;
    LStr** text = nullptr;
    MgErr const err = FPathToDSString(ExecVIPath(vi), &text);
    if (err == mgNoErr && text && buffer && size > 0) {
        auto const length = static_cast<size_t>(std::max<int32_t>((*text)->cnt, 0));
        size_t const n = std::min(length, static_cast<size_t>(size) - 1);
        std::memcpy(buffer, (*text)->str, n);
        buffer[n] = 0;
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return err;
}
