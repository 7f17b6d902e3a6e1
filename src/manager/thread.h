// Threads of the engine.
#pragma once

extern "C" {

// True on the start-up thread, the one that runs the user-interface loop:
// the first thread that asks.
bool ThIsStartUpThread(void);

}  // extern "C"
