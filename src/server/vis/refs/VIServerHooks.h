// What the application server needs of the folders above it: the TCP VI
// server's connection count and remote VI calls, and the host-target
// protocol's forwarding of alerts to a connected development host. Each
// installs its hook at start-up; until then the stated answer is given.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class AppRefCore;
class AsyncRef;
class VirtualInstrument;
struct DSHeader;

struct VIServerHooks {
    HookSlot<int32_t (*)()> tsConnectionCount{"VIServerHooks.tsConnectionCount"};
    // The alert (kind 1 or 2, the message and up to two button texts) shown
    // on the host; its answer.
    HookSlot<int32_t (*)(int32_t buttons, unsigned char const* msg, unsigned char const* b1,
                         unsigned char const* b2)>
        forwardAlert{"VIServerHooks.forwardAlert"};
    // The VI server over TCP: a call through a remote VI reference sent for
    // the proxy callee's data space (0: on its way), and the reset of a call
    // sent. Without them: 53, nothing sent.
    HookSlot<MgErr (*)(VIReference_t ref, DSHeader* ds)> startRemoteVICall{"VIServerHooks.startRemoteVICall"};
    HookSlot<MgErr (*)(DSHeader* ds)> pxCalleeSendReset{"VIServerHooks.pxCalleeSendReset"};
    // RDNotifyVIOpenedByRef: a VI reference was opened by path; the
    // remote-debugging client of the VI's context is offered the VI. With
    // pending given, 55 when the open is to complete on the client's answer
    // (the pending reference is in the owner's list and in *pending).
    HookSlot<MgErr (*)(VirtualInstrument* vi, AppRefCore* owner, VIReference_t ref, AsyncRef** pending)>
        rdNotifyVIOpenedByRef{"VIServerHooks.rdNotifyVIOpenedByRef"};
};

VIServerHooks& GetVIServerHooks();

MgErr StartRemoteVICall(VIReference_t ref, DSHeader* ds);
MgErr PxCalleeSendReset(DSHeader* ds);
// Without the hook: 0, no debugging client is told.
MgErr RDNotifyVIOpenedByRef(VirtualInstrument* vi, AppRefCore* owner, VIReference_t ref, AsyncRef** pending);
// Without the hook: 0, no connection.
int32_t TSConnectionCount();
// Without the hook: 0, nothing shown.
int32_t ForwardAlertToHost(int32_t buttons, unsigned char const* msg, unsigned char const* b1,
                           unsigned char const* b2);
