// The main event procedure: the event procedure of the pseudo-window -2,
// through which the start, the shutdown, the quit, opened documents, the
// launch action, the engine's timers and the internal messages reach the
// user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/app/EventQueue.h"
#include "manager/report/MgErr.h"

// Timer identifiers the procedure serves.
enum : intptr_t {
    kTimerFlushDCOBatch = 18,
    kTimerFPPTask = 19,
    kTimerSilent23 = 23,
    kTimerSilent200 = 200,
    kTimerClientExit = 208
};

// The handlers of the start and shutdown events, replaceable as a pair;
// the engine's start-up installs its own, and an empty one does nothing.
struct MainEventHandlers {
    MgErr (*appStartUp)() = nullptr;
    void (*appShutDown)() = nullptr;
};

MainEventHandlers& GetMainEventHandlers();

// Always 0; refCon is not used.
int32_t ZBMainEventProc(WEvent* event, intptr_t refCon);

// Set by timer 208; read by the hosting of engine clients on their threads.
extern std::atomic<int32_t> gZBClientExiting;
