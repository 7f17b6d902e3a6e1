#include "vi/VIDataContextHook.h"

#include "data/core/FlatTDForms.h"
#include "data/core/VIDataContext.h"
#include "data/flatten/FlatStringNodes.h"
#include "vi/VirtualInstrument.h"

namespace {

ZBContext* ContextOfVI(VirtualInstrument const* vi) {
    return vi->Identity().GetContext();
}

}  // namespace

void InstallVIDataContextHook() {
    InstallVIDataContextFn(ContextOfVI);
    // The owner object of a VI's code is the VI.
    SetOwnerContextProc([](void const* owner) { return ContextOfVI(static_cast<VirtualInstrument const*>(owner)); });
    // So is the owner that a block of flat descriptors names.
    SetFlatTDOwnerContextProc([](void* owner) { return ContextOfVI(static_cast<VirtualInstrument const*>(owner)); });
}
