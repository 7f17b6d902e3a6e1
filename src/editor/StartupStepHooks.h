// The start-up and shutdown steps of the layers above the shell: the
// servers and protocols, instrument I/O, the run-time primitives and the
// diagram support install their step here before the engine starts. An
// empty init step answers 0 and an empty release step does nothing.
#pragma once

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

// X(member): a step with a result (MgErr()), R(member): one without (void()).
#define ZB_STARTUP_STEP_HOOKS(X, R) \
    X(initEventOracle)              \
    X(initEventRefnumJars)          \
    X(initServiceLocator)           \
    X(initFPProtocolGlobals)        \
    X(initAutomationRefnumJar)      \
    X(initFilePrimitives)           \
    X(initDataConnBase)             \
    X(initUnitsTable)               \
    X(initVisaManager)              \
    X(gpibInit)                     \
    X(initWebServer)                \
    X(initTCPServer)                \
    X(initHostTarget)               \
    X(initDataConnClient)           \
    X(bindTavroEntryPoints)         \
    R(releaseAppGlobalValues)       \
    R(releaseErrorCodeTexts)        \
    R(shutdownTCPServer)            \
    R(disposeEventOracle)           \
    R(gpibUnInit)                   \
    R(closeVisaManager)             \
    R(disposeDataConnClient)        \
    R(endTavroSession)              \
    R(releaseWebServer)             \
    R(disposeDataConnBase)          \
    R(disposeFilePrimitives)        \
    R(freeUnitsTable)               \
    R(disposeEventRefnumJars)       \
    R(disposeFifoBookkeeping)       \
    R(disposeAutomationRefnumJar)   \
    R(disposeServiceLocator)        \
    R(allowIncomingConnections)

struct StartupStepHooks {
#define ZB_STEP_INIT(member) MgErr (*member)() = nullptr;
#define ZB_STEP_RELEASE(member) void (*member)() = nullptr;
    ZB_STARTUP_STEP_HOOKS(ZB_STEP_INIT, ZB_STEP_RELEASE)
#undef ZB_STEP_INIT
#undef ZB_STEP_RELEASE
};

StartupStepHooks& GetStartupStepHooks();

// The entries no layer has filled, as "StartupStepHooks.entry".
HookNames EmptyStartupStepHooks();
