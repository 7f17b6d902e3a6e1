#include "data/core/VIDataContext.h"

#include <atomic>

namespace {

std::atomic<VIDataContextFn> gVIDataContext{nullptr};

}  // namespace

void InstallVIDataContextFn(VIDataContextFn fn) {
    gVIDataContext.store(fn);
}

ZBContext* VIDataContext(VirtualInstrument const* vi) {
    VIDataContextFn const fn = gVIDataContext.load();
    return vi && fn ? fn(vi) : nullptr;
}
