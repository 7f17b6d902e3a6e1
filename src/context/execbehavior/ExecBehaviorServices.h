// Services of the layers above the context layer that execution behaviours
// and the VI hierarchy digest need: the execution system's local behaviour,
// the host-target protocol, front-panel observers, the service locator and
// VIs with their callees. Those layers install them at start-up; until then
// each use gives the answer stated with it. Read while behaviours run, so
// install them before and leave them alone afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class FPObserver;
class RTEmbConnection;
class RTProtocol;
class TargetExecBehavior;
class VirtualInstrument;

struct ExecBehaviorServices {
    // A new local behaviour (the execution system's DefaultExecBehavior),
    // count 0, to which the real-time behaviours pass the operations they do
    // not override. Without it: none; those operations then answer 53 or do
    // nothing.
    TargetExecBehavior* (*newDefaultExecBehavior)() = nullptr;

    // The protocol layer's part of a protocol's Init (its channel jar, and
    // its connection initialised with the protocol) and of its unInit.
    // Without them: nothing.
    void (*protocolInit)(RTProtocol* protocol) = nullptr;
    void (*protocolUnInit)(RTProtocol* protocol) = nullptr;
    // The protocol layer's part of the protocol's destruction: its connection
    // and its state. Without it: nothing.
    void (*protocolDestroy)(RTProtocol* protocol) = nullptr;
    // InitFPProtoServer: opens the context's host-target listener (port from
    // "RT_FPProtocol.Port", the protocol's port by default) and publishes its
    // service name. Without it: no listener, 0.
    MgErr (*initFPProtoServer)(RTProtocol* protocol) = nullptr;
    // RTProtocolDisconnect: disconnects a connected host and waits until the
    // connection closes. Without it: 0.
    MgErr (*rtProtocolDisconnect)(RTProtocol* protocol, int32_t a, int32_t b) = nullptr;
    // IsValidRTConnection: true for a live host-target connection. Without
    // it: false.
    bool (*isValidRTConnection)(RTEmbConnection const* connection) = nullptr;

    // New observers of a panel shown on the target (LocalFPObserver) and of
    // one shown by the development host (RZBEmbeddedFPObserver). Without
    // them: none.
    FPObserver* (*newLocalFPObserver)() = nullptr;
    FPObserver* (*newEmbeddedFPObserver)(RTEmbConnection* connection, VirtualInstrument* vi) = nullptr;

    // Deletes the service name (a C string) at the service locator on this
    // machine (127.0.0.1). Without it: nothing, 0.
    MgErr (*deleteServiceName)(char const* name) = nullptr;

    // The VI's 16-byte signature (selector 0) or identifier (selector 1)
    // into out. Without it: 16 zero bytes, as a new VI holds.
    void (*viDigestValue)(VirtualInstrument const* vi, int32_t selector, unsigned char* out) = nullptr;
    // The VIs the VI calls, in callee order (the callee iterator with the
    // flag). Without it: none.
    void (*viCallees)(VirtualInstrument* vi, int32_t flag, std::vector<VirtualInstrument*>* out) = nullptr;
};

ExecBehaviorServices& GetExecBehaviorServices();

// The entries of the installed table that no layer has filled, as "ExecBehaviorServices.entry".
HookNames EmptyExecBehaviorServices();
