// The servers a preference commit starts, stops and reconfigures: they lie
// above the shell and install these at start-up. Until then nothing is
// restarted and each answers 0 (stopped, for the status queries).
#pragma once

#include <cstdint>
#include <type_traits>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"

class ZBContext;
struct Path_t;

struct PrefServerHooks {
    HookSlot<int32_t (*)(ZBContext* context)> tsGetServerStatus{"PrefServerHooks.TSGetServerStatus"};
    HookSlot<MgErr (*)(ZBContext* context, int32_t on)> tsSetServerStatus{"PrefServerHooks.TSSetServerStatus"};
    HookSlot<int32_t (*)()> webServerRunning{"PrefServerHooks.WebServerRunning"};
    // Starts (1) or stops (0) the web server.
    HookSlot<MgErr (*)(int32_t on)> webServerSetStatus{"PrefServerHooks.WebServerSetStatus"};
    HookSlot<void (*)(uint16_t port)> webSetServerPort{"PrefServerHooks.WebSetServerPort"};
    HookSlot<MgErr (*)(Path_t** path)> webServerSetRootPath{"PrefServerHooks.WebServerSetRootPath"};
    HookSlot<MgErr (*)(Path_t** path)> webServerSetLogPath{"PrefServerHooks.WebServerSetLogPath"};
    HookSlot<MgErr (*)(int32_t on)> webServerSetLogging{"PrefServerHooks.WebServerSetLogging"};
    // The machine access list (0) or the visible-VI list (1).
    HookSlot<MgErr (*)(int32_t viList, CPStrHandle text)> webServerSetAccessText{
        "PrefServerHooks.WebServerSetAccessText"};
    // The alert of a web server that did not start.
    HookSlot<void (*)(MgErr err)> failedToStartWebServerDialog{"PrefServerHooks.FailedToStartWebServerDialog"};
};

PrefServerHooks& GetPrefServerHooks();

// Calls the hook when installed; 0 otherwise.
template <class Slot, class... Args>
auto CallPrefServer(Slot const& slot, Args... args) {
    auto const fn = slot.load(std::memory_order_acquire);
    using Result = decltype(fn(args...));
    if constexpr (std::is_void_v<Result>) {
        if (fn)
            fn(args...);
    } else {
        return fn ? fn(args...) : Result{};
    }
}
