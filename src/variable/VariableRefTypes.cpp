#include "variable/VariableRefTypes.h"

#include "linker/registry/LinkRefRegistry.h"
#include "manager/report/FourCharCode.h"

namespace {

// The VI-to-variable kind is not built yet.
constexpr LinkRefReg kVIToVariableRefType = KindNotBuilt(FourCharCode("VIVr"));

}  // namespace

void RegisterVariableRefTypes() {
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    kVIToVariableRefType.Register();
}
