/*
 * Holds the installed look-up proc in a single slot. Each look-up loads the slot once, so the null
 * test and the call use the same pointer.
 */
#include "vi/VILookup.h"

#include "manager/report/HookCensus.h"

namespace {

HookSlot<FindVIByIdentityFn> g_find{"vi.InstallFindVIByIdentity"};

}  // namespace

void InstallFindVIByIdentity(FindVIByIdentityFn fn) {
    g_find.store(fn, std::memory_order_release);
}

VirtualInstrument* FindVIByIdentity(LinkIdentity const& identity) {
    FindVIByIdentityFn const fn = g_find.load(std::memory_order_acquire);
    return fn ? fn(identity) : nullptr;
}
