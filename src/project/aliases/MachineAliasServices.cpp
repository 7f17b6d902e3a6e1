#include "project/aliases/MachineAliasServices.h"

#include "diagram/calls/MachineAliasResolve.h"
#include "project/aliases/DefaultMachineAliases.h"

namespace {

// The address of an alias of the default table; the name itself with 1
// for a name that is no alias.
MgErr ResolveDefaultAlias(ZBContext* context, LStrHandle name, LStrHandle* address) {
    return WithDefaultMachineAliases(context,
                                     [&](MachineAliases& table) { return table.Resolve(name, address); });
}

}  // namespace

void InstallMachineAliasServices() {
    gGetMachineAliasAttributes.store(ResolveDefaultAlias);
}
