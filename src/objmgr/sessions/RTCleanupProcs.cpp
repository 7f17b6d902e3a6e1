/*
 * Passes cleanup registrations on to one replaceable registrar held in a hook slot and loaded at
 * each call, so a newly stored one takes effect with the next registration.
 */
#include "objmgr/sessions/RTCleanupProcs.h"

#include "manager/report/HookCensus.h"

namespace {

HookSlot<RTCleanupRegistrar> gRegistrar{"objmgr.SetRTCleanupRegistrar"};

}  // namespace

void SetRTCleanupRegistrar(RTCleanupRegistrar registrar) {
    gRegistrar.store(registrar);
}

MgErr RegisterRTCleanupProc(RTCleanupProc proc, uint32_t arg, int32_t mode) {
    RTCleanupRegistrar const registrar = gRegistrar.load();
    return registrar ? registrar(proc, arg, mode) : mgNoErr;
}
