/*
 * Answers context queries through one installed function, read once per query so that the null
 * test and the call use the same pointer.
 */
#include "data/core/VIDataContext.h"

#include "manager/report/HookCensus.h"

namespace {

HookSlot<VIDataContextFn> gVIDataContext{"data.InstallVIDataContextFn"};

}  // namespace

void InstallVIDataContextFn(VIDataContextFn fn) {
    gVIDataContext.store(fn);
}

ZBContext* VIDataContext(VirtualInstrument const* vi) {
    VIDataContextFn const fn = gVIDataContext.load();
    return vi && fn ? fn(vi) : nullptr;
}
