/*
 * Forwards standardize calls to a function registered at run time; the release store pairs with
 * the acquire load, and while none is set a call just returns mgNoErr.
 */
#include "data/core/TDStandardize.h"

#include "manager/report/HookCensus.h"

namespace {

HookSlot<TDStandardizeCoreFn> g_standardizeCore{"data.SetTDStandardizeCore"};

}  // namespace

void SetTDStandardizeCore(TDStandardizeCoreFn fn) {
    g_standardizeCore.store(fn, std::memory_order_release);
}

MgErr TDStandardizeCore(unsigned char* td, uint32_t avail, int32_t direction, uint32_t version) {
    TDStandardizeCoreFn const fn = g_standardizeCore.load(std::memory_order_acquire);
    return fn ? fn(td, avail, direction, version) : mgNoErr;
}
