#pragma once

// Process signals the launcher waits on.

// Blocks SIGINT and SIGTERM in the calling thread (and in threads it creates afterwards).
// Call before any other thread starts so the signals reach only the waiting thread.
void PlatformBlockTerminationSignals();

// Waits until SIGINT or SIGTERM arrives; returns the signal number.
int PlatformWaitForTerminationSignal();
