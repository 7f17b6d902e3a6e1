// The standard context hierarchy: made at start-up (target folders, context
// defaults, the default system, the local host node with its real-time
// target, the default process, the main context; then the remote-panel
// system, the private editor and auto-launch contexts and one context for
// each application that "AutoLaunchApps" lists, the last first) and
// released in reverse at shutdown. Contexts for applications are made here
// on request too. Everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class CfgAccess;
class ZBContext;
struct Path_t;

enum : MgErr {
    kContextNameInUseErr = 1426,
    kTCPPortDefault = 3363
};

// The string list of the engine's resource file whose item 1 names the
// main context.
inline constexpr int32_t kMainContextNameList = 10052;
inline constexpr unsigned char kEditorContextName[] = "\x0c" "QL.ZB.Editor";
inline constexpr unsigned char kAutoLaunchContextName[] = "\x10" "QL.ZB.AutoLaunch";
inline constexpr unsigned char kRemotePanelSystemName[] = "\x10" "ZB Remote Panels";

// The main context's name: "Main Application Instance" unless string list
// 10052 replaces it at start-up.
extern unsigned char gDEFAULT_ZBCONTEXT_NAME[256];
extern ZBContext* gAutoLaunchVIsZBContext;
// Contexts made for applications, in order of creation.
extern std::vector<ZBContext*> gCreateNewZBContextList;

// A failed start-up runs the shutdown at once and leaves every global null.
MgErr InitZBContexts();
MgErr UnInitZBContexts();
MgErr AutoLaunchZBContexts();
MgErr AutoLaunchApps();
MgErr CloseAutoLaunchedZBContexts();

// A context in the parent's process (the default process for null) with a
// clone of the parent's binding (a local-host binding over cfg without a
// parent), one reference for the caller; null with the failure's code in
// *err, which success leaves alone.
ZBContext* OpenZBContextUnder(ZBContext* parent, unsigned char const* name, uint32_t conceptionFlags,
                              uint32_t stateFlags, int32_t mustBeNew, CfgAccess* cfg, int32_t execArg, MgErr* err);
// A private context under the main context.
ZBContext* OpenPrivateZBContext(unsigned char const* name, CfgAccess* cfg, MgErr* err, uint32_t extraFlags);
// A private context for the application file (its "url" names it when no
// name is given, else an untitled name), listed in gCreateNewZBContextList.
ZBContext* OpenZBContextForApp(ZBContext* parent, LStr** name, Path_t** appFile, uint32_t conceptionFlags,
                               int32_t execArg, MgErr* err);

// True when the context is valid and its machine node is gLocalHost.
bool IsLocalHostZBContext(ZBContext* context);
// GoOnline with 0, 0 for every context in order; 0.
MgErr GoOnlineAllZBContexts();
