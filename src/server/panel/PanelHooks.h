// What the panel observers reach of the folders above them: the notice
// sender of the host-target protocol, the message queue of front-panel
// connections and the VI server's resolution of a VI reference. The owners
// install them at start-up.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class AppRefCore;
class AsyncRef;
class Connection;
class FPObserver;
class PropAsyncRefBase;
class PropMethOptions;
class RTEmbConnection;
class VirtualInstrument;
struct FPMsgInfo;
struct ZBObjParamRec;

struct PanelHooks {
    // Sends kOpUpdateFPObserverStatus (1212) for the VI on the connection:
    // the local observer's status and whether remote panels observe the VI.
    // Without it: nothing is sent.
    HookSlot<void (*)(RTEmbConnection* conn, VirtualInstrument* vi, int32_t status, int32_t hasRemote)>
        sendObserverStatus{"PanelHooks.sendObserverStatus"};
    // FPServerConnection::SendPacket: queues the message on the front-panel
    // connection (at the head when atHead) and starts writing: 0 or the
    // error. Without it: nothing is sent, 0.
    HookSlot<MgErr (*)(Connection* conn, FPMsgInfo* msg, int32_t atHead)> sendPacket{"PanelHooks.sendPacket"};
    // The VI of a VI reference, or null. Without it: none resolves.
    HookSlot<VirtualInstrument* (*)(VIReference_t ref)> resolveVIRef{"PanelHooks.resolveVIRef"};
    // AsyncRefListRemove: unlinks ref from its owner's pending list.
    // Without it: nothing is unlinked.
    HookSlot<void (*)(AppRefCore* owner, AsyncRef* ref)> asyncRefListRemove{"PanelHooks.asyncRefListRemove"};
    // Resolves an object-reference cookie and releases the reference: 0 or
    // the error. Without it: 53, nothing released.
    HookSlot<MgErr (*)(ZBObjReference_t cookie)> releaseObjRef{"PanelHooks.releaseObjRef"};
    // Flattens an object's property vector for the observer's server
    // connection and sends it; with answers, the pending reference of the
    // reply in *out. Without it: nothing is sent, 0.
    HookSlot<MgErr (*)(FPObserver* observer, Connection* conn, AppRefCore* app, VirtualInstrument* vi,
                       ZBObjReference_t ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                       PropMethOptions const& options, bool answers, PropAsyncRefBase** out)>
        sendObjProperties{"PanelHooks.sendObjProperties"};
};

PanelHooks& GetPanelHooks();

// kOpUpdateFPObserverStatus through the installed sender.
void SendFPObserverStatus(RTEmbConnection* conn, VirtualInstrument* vi, int32_t status, int32_t hasRemote);
MgErr PanelSendPacket(Connection* conn, FPMsgInfo* msg, int32_t atHead);
VirtualInstrument* PanelResolveVIRef(VIReference_t ref);
void PanelAsyncRefListRemove(AppRefCore* owner, AsyncRef* ref);
MgErr PanelReleaseObjRef(ZBObjReference_t cookie);
MgErr PanelSendObjProperties(FPObserver* observer, Connection* conn, AppRefCore* app, VirtualInstrument* vi,
                             ZBObjReference_t ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                             PropMethOptions const& options, bool answers, PropAsyncRefBase** out);
