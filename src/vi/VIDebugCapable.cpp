/*
 * Decides whether a VI can be debugged from its state bit and, for a reentrant VI, from a
 * permission that either the context's target or the installed setting can grant.
 */
#include "vi/VIDebugCapable.h"

#include "context/app/ZBContext.h"
#include "context/target/ZBTarget.h"
#include "vi/VirtualInstrument.h"

HookSlot<int16_t (*)()> gReentrantDebugSetting{"VIDebugServices.reentrantDebugSetting"};

namespace {

constexpr uint32_t kDebugCapable = 0x200;  // instrState

bool ReentrantDebuggingAllowed(VirtualInstrument const* vi) {
    ZBContext* const context = vi->GetContext();
    if (ZBTarget* const target = context ? context->GetZBTarget() : nullptr; target && target->AllowReentrantDebugging())
        return true;
    auto const setting = gReentrantDebugSetting.load();
    // An empty slot refuses, as the default of 8 would, since only negative values allow.
    return setting && setting() < 0;
}

}  // namespace

bool VIIsDebugCapable(VirtualInstrument const* vi) {
    if (!vi || !(vi->GetVIInstrState() & kDebugCapable))
        return false;
    return !vi->IsReentrant() || ReentrantDebuggingAllowed(vi);
}
