/*
 * Installs the two callback slots, then the alias lookup for sharewire URLs, then the posted
 * procedures of the VI-server nodes. A failure of the slots returns at once and leaves the later
 * steps undone.
 */
#include "diagram/calls/CallByRefServices.h"

#include <iterator>

#include "diagram/calls/AsyncVIServerNodes.h"
#include "diagram/calls/CBRPrepareCall.h"
#include "diagram/calls/MachineAliasResolve.h"
#include "execsupp/sharewire/SharewireURL.h"
#include "manager/app/GenCallbackSlots.h"

MgErr InstallCallByRefServices() {
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(647, CBRPrepareCall),
        ZB_GEN_SLOT(821, ResolveMachineAlias),
    };
    if (MgErr const err = InstallGenCallbackSlots(kSlots, std::size(kSlots)))
        return err;
    gSharewireURLHooks.resolveMachineAlias.store(ResolveMachineAlias);
    return InstallAsyncVIServerNodes();
}
