// What the connections reach of the front-panel services above them: the
// dispatch of a received message, the building of one to send, the release
// of a VI the client held, the control timer and the globals of a debugging
// server. InstallFrontPanelServices installs them.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class FPServerConnection;
class ProtocolGlobals;
class VirtualInstrument;
class ZBContext;
struct FPMsgInfo;

struct FPConnectionHooks {
    // FPServerConnection::CommandAction: performs the received message;
    // nonzero when reading is to go on. Without it: nothing performed, 0.
    HookSlot<int32_t (*)(FPServerConnection* conn, MgErr err)> commandAction{"FPConnectionHooks.commandAction"};
    // FPServerConnection::BuildPacket. Without it: mgArgErr, length 0.
    HookSlot<MgErr (*)(FPServerConnection* conn, FPMsgInfo& msg, uint32_t* length)> buildPacket{
        "FPConnectionHooks.buildPacket"};
    // At the close, each VI the client held: its remote observer goes (and
    // control passes on), then a clone made for the client once unobserved.
    // Without it: nothing.
    HookSlot<void (*)(FPServerConnection* conn, VirtualInstrument* vi, VIReference_t ref)> releaseClientVI{
        "FPConnectionHooks.releaseClientVI"};
    // FPProtocolGlobals::StartControlTimer. Without it: nothing is armed.
    HookSlot<void (*)(uint32_t seconds)> startControlTimer{"FPConnectionHooks.startControlTimer"};
    // Stops the control timer at the clean-up. Without it: nothing.
    HookSlot<void (*)()> stopControlTimer{"FPConnectionHooks.stopControlTimer"};
    // The globals of the debugging server of a context, or null. Without
    // it: null.
    HookSlot<ProtocolGlobals const* (*)(ZBContext const* context)> debugServerOf{"FPConnectionHooks.debugServerOf"};
};

FPConnectionHooks& GetFPConnectionHooks();
