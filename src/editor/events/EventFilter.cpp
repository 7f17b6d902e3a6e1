#include "editor/events/EventFilter.h"

#include "editor/base/AppInfo.h"
#include "editor/base/AppState.h"
#include "editor/base/MainEventServices.h"
#include "manager/app/WindowManager.h"

namespace {

bool LoadUnderWay() {
    auto const underWay = GetMainEventServices().loadUnderWay;
    return underWay && underWay();
}

}  // namespace

bool LoopMaskIsBusy(int32_t mask) {
    return ((mask & kWQHoldWhileTracking) && gTrackLevel != 0) || ((mask & kWQHoldWhileLoading) && LoadUnderWay());
}

int32_t ZBDefaultEventFilterProc(WQEvent const* entry) {
    int32_t const flags = entry->mask;
    if (LoopMaskIsBusy(flags))
        return 1;
    if (WGetLoopLevel() > (flags & kWQLoopLevelMask))
        return 1;
    intptr_t const what = entry->event.what;
    if (gAppInitialized.load(std::memory_order_relaxed) == 0 && what != kWEvStart && what != kWEvDisposeInternals)
        return 1;
    intptr_t const level = entry->event.callLevel;
    if (level != -1 && level < CallInstrNesting())
        return 1;
    return 0;
}
