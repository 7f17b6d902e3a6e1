// Where the platform's call enters the engine: the module entry, the run
// function that brackets the engine's life (base initialisation, start
// event, main loop, shutdown event, base uninitialisation), the start and
// shutdown events, the start-up's completion and the quit requests.
#pragma once

#include <cstdint>

#include "manager/report/DebugStream.h"
#include "manager/report/MgErr.h"

class DataSpace;

extern "C" {

// Runs the engine with the application file until it quits: 0 when it ran
// and shut down cleanly, else 1. A path of 1024 bytes or more is refused.
int32_t EmbeddedAppRun(char const* path);

}  // extern "C"

// What a launcher adds to the entry: the command line of the managers
// ("-pref FILE", "-n", "-lang"), the report handler (CallDbgInfo when null)
// and a call made on the user-interface thread once the start event
// succeeded, before the main loop runs.
struct EmbeddedAppRunOptions {
    int32_t argc = 0;
    char** argv = nullptr;
    DebugStreamHandler reportHandler = nullptr;
    void (*started)() = nullptr;
};

int32_t EmbeddedAppRunWith(char const* path, EmbeddedAppRunOptions const& options);

// The first error of the managers' start or of the start event; 0.
MgErr MGMain(int32_t argc, char** argv);
// A report for an empty application file name; the default event filter.
void MGInitAppGlobals();
// Synchronously the start-up runs inside the call; a second call returns
// the recorded start-up error.
MgErr AppSendStartEvent(int32_t synchronously);
// Only once started: the shutdown runs inside the call.
void AppSendShutdownEvent();
// The start-up's completion: the first nonzero error is recorded and quits.
void AppSetInitResult(MgErr err);
// Takes every context off line and ends the main loop at its next pass.
void WQuit();
// Slot 626: the quit request of a running VI, refused by a context whose
// flags have 0x10. Runs on execution threads: it posts and stores a word.
void ZBShutDown(DataSpace* caller);
// The engine is the top-level application: nothing to do, 0.
MgErr AppStartAsClient();

// The callback-table slot of this module.
MgErr InstallShellGenCallbacks();
