// What the application properties reach of the servers above this folder:
// the TCP VI server of a context and the web server. Each server installs
// its entries at start-up; until then the stated answers are given.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/HookCensus.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"

class VirtualInstrument;
class ZBContext;
struct Path_t;

struct AppServerHooks {
    HookSlot<int32_t (*)(ZBContext* context)> tsGetServerStatus{"AppServerHooks.tsGetServerStatus"};
    HookSlot<MgErr (*)(ZBContext* context, int32_t on)> tsSetServerStatus{"AppServerHooks.tsSetServerStatus"};
    HookSlot<MgErr (*)(ZBContext* context)> tsRestartServer{"AppServerHooks.tsRestartServer"};
    // The port of the running listener, -1 while the server is stopped.
    HookSlot<int32_t (*)(ZBContext* context)> tsServerPort{"AppServerHooks.tsServerPort"};
    // The context's access configuration changed: its connections are
    // checked again.
    HookSlot<void (*)(ZBContext* context)> tsAccessChanged{"AppServerHooks.tsAccessChanged"};
    HookSlot<int32_t (*)()> webServerRunning{"AppServerHooks.webServerRunning"};
    HookSlot<MgErr (*)(int32_t on)> webServerEnable{"AppServerHooks.webServerEnable"};
    HookSlot<uint16_t (*)()> webServerPort{"AppServerHooks.webServerPort"};
    HookSlot<void (*)(uint16_t port)> webSetServerPort{"AppServerHooks.webSetServerPort"};
    HookSlot<MgErr (*)(Path_t*** rootPathCopy, int32_t* running)> getWebServerStatus{
        "AppServerHooks.getWebServerStatus"};
    HookSlot<MgErr (*)(Path_t** path)> webServerSetRootPath{"AppServerHooks.webServerSetRootPath"};
    HookSlot<MgErr (*)(Path_t*** logPathCopy, int32_t* loggingOn)> getWebServerLogStatus{
        "AppServerHooks.getWebServerLogStatus"};
    HookSlot<MgErr (*)(int32_t on)> webServerSetLogging{"AppServerHooks.webServerSetLogging"};
    HookSlot<MgErr (*)(Path_t** path)> webServerSetLogPath{"AppServerHooks.webServerSetLogPath"};
    HookSlot<int32_t (*)()> webServerTimeout{"AppServerHooks.webServerTimeout"};
    HookSlot<MgErr (*)(int32_t seconds)> webServerSetTimeout{"AppServerHooks.webServerSetTimeout"};
    HookSlot<MgErr (*)(int32_t viList, int32_t defaultList, CPStrHandle* out)> webServerAccessText{
        "AppServerHooks.webServerAccessText"};
    HookSlot<MgErr (*)(int32_t viList, CPStrHandle text)> webServerSetAccessText{
        "AppServerHooks.webServerSetAccessText"};
    // The remote-debugging server of a context: its service name (1043 when
    // the context has none), whether it runs and switching it on or off
    // (1043 for a context that is not active).
    HookSlot<MgErr (*)(ZBContext* context, LStrHandle* name)> debugServerName{"AppServerHooks.debugServerName"};
    HookSlot<MgErr (*)(ZBContext* context, int32_t* running)> debugServerRunning{
        "AppServerHooks.debugServerRunning"};
    HookSlot<MgErr (*)(ZBContext* context, int32_t on)> debugServerSetRunning{
        "AppServerHooks.debugServerSetRunning"};
    // The status records of the front-panel connections that are servers
    // (serverFlag 1) or not (0), in a new or resized array.
    HookSlot<MgErr (*)(UHandle* array, int32_t serverFlag)> fpConnectionStatus{"AppServerHooks.fpConnectionStatus"};
    // The traffic since a time (whole seconds) of those connections, in a
    // new or resized array.
    HookSlot<MgErr (*)(uint32_t since, UHandle* array, int32_t serverFlag)> fpGetNetLoadData{
        "AppServerHooks.fpGetNetLoadData"};
    // The remote-panel observers of one VI; *controller the index of the
    // one that holds control, else -1.
    HookSlot<MgErr (*)(VirtualInstrument* vi, UHandle* array, int32_t* controller)> fpGetVIConnectionStatus{
        "AppServerHooks.fpGetVIConnectionStatus"};
    // The client at the address (Pascal-string text) and port loses the
    // VI's panel: 0, or 1 when no such client shows it.
    HookSlot<int32_t (*)(VirtualInstrument* vi, unsigned char const* address, int32_t port)>
        fppDisconnectRemoteClient{"AppServerHooks.fppDisconnectRemoteClient"};
    // Closing this engine's connection to another's panel server.
    HookSlot<MgErr (*)(LStrHandle server, LStrHandle viName, uint16_t port)> fpCloseConnectionToServer{
        "AppServerHooks.fpCloseConnectionToServer"};
    // The front-panel server's enable flag: read, and stored as 1 or 0.
    HookSlot<int32_t (*)()> fpServerEnabled{"AppServerHooks.fpServerEnabled"};
    HookSlot<void (*)(int32_t on)> fpSetServerEnabled{"AppServerHooks.fpSetServerEnabled"};
};

AppServerHooks& GetAppServerHooks();

// Without the hook: stopped.
int32_t TSGetServerStatus(ZBContext* context);
// Without the hook: 53 for on, 0 for off.
MgErr TSSetServerStatus(ZBContext* context, int32_t on);
// Without the hook: 0, nothing runs to restart.
MgErr TSRestartServer(ZBContext* context);
// Without the hook: -1.
int32_t TSServerPort(ZBContext* context);
// Without the hook: nothing, no connection is open.
void TSAccessChanged(ZBContext* context);
// Without the hooks: stopped; enabling answers 53, disabling 0.
int32_t WebServerRunning();
MgErr WebServerEnable(int32_t on);
// The web server's port in use; without the hooks kept here, 80 at first.
uint16_t WebServerPort();
void WebSetServerPort(uint16_t port);
// An entry of the web server's root, log, timeout or access lists, called
// when installed; 53 until then.
template <class Slot, class... Args>
MgErr CallWebServerHook(Slot const& slot, Args... args) {
    auto const fn = slot.load(std::memory_order_acquire);
    return fn ? fn(args...) : mgNotSupported;
}
