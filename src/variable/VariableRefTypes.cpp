/*
 * Ties the 'VIVr' code to its two readers, one that drops the record and one that returns it, and
 * registers them on the first call.
 */
#include "variable/VariableRefTypes.h"

#include "linker/registry/LinkRefRegistry.h"
#include "variable/VariableSaveInfo.h"

namespace {

constexpr LinkRefReg kVIToVariableRefType(kLinkRefVIToVariable, VariableLinkRef::UnFlattenVariableRef,
                                          VariableLinkRef::VariableSaveInfoImpl::Read);

}  // namespace

void RegisterVariableRefTypes() {
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    kVIToVariableRefType.Register();
}
