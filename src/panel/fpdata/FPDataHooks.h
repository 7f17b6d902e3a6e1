// What the front-panel data needs of the protocols built above it (the
// front-panel protocol and the host-target protocol). Each answers as stated
// while it is empty: no observer, nothing sent.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"

class DataSpace;
class VirtualInstrument;

struct FPDataHooks {
    // VIHasRemotePanelObserver. Without it: none.
    HookSlot<bool (*)(VirtualInstrument* vi)> viHasRemotePanelObserver{"FPDataHooks.viHasRemotePanelObserver"};
    // The activity message to the VI's front-panel observer when it is
    // connected; false when there is none to send it to.
    HookSlot<bool (*)(VirtualInstrument* vi)> fppSendActivity{"FPDataHooks.fppSendActivity"};
    // The front-panel protocol told that an object's panel value changed
    // (the diagram's value reached the panel).
    HookSlot<void (*)(DSHeader* ds, int32_t index)> fppObjectChanged{"FPDataHooks.fppObjectChanged"};
    // The front-panel protocol told of a panel-side change handed to the
    // diagram (the controlling party made it).
    HookSlot<void (*)(DSHeader* ds, int32_t index)> fppObjectUpdated{"FPDataHooks.fppObjectUpdated"};
    // The host-target protocol's remote-panel update of an object.
    HookSlot<void (*)(DataSpace* ds, int32_t index)> rtRemotePanelUpdate{"FPDataHooks.rtRemotePanelUpdate"};
    // A synchronisation handed to the host-target protocol of the VI's
    // context; false when it cannot be sent (the element resumes at once).
    HookSlot<bool (*)(DataSpace* ds, int32_t element)> rtSynchronize{"FPDataHooks.rtSynchronize"};
    // Both protocols set up (create nonzero) or release their state of the
    // chart record at the offset.
    HookSlot<void (*)(DSHeader* ds, uint32_t offset, int32_t create)> chartProtocolState{
        "FPDataHooks.chartProtocolState"};
    // Installed at start-up: IsValidVI, and timer 18 of the main event
    // procedure's window started (one-shot) and stopped.
    HookSlot<bool (*)(VirtualInstrument* vi)> isLiveVI{"FPDataHooks.isLiveVI"};
    HookSlot<void (*)(int32_t periodMs)> startBatchTimer{"FPDataHooks.startBatchTimer"};
    HookSlot<void (*)()> stopBatchTimer{"FPDataHooks.stopBatchTimer"};
};

extern FPDataHooks gFPDataHooks;

namespace zb::fpdata {

template <class Fn, class R, class... A>
R AskFPHook(HookSlot<Fn> const& slot, R none, A... args) {
    Fn const fn = slot.load(std::memory_order_acquire);
    return fn ? fn(args...) : none;
}

template <class Fn, class... A>
void CallFPHook(HookSlot<Fn> const& slot, A... args) {
    if (Fn const fn = slot.load(std::memory_order_acquire))
        fn(args...);
}

}  // namespace zb::fpdata
