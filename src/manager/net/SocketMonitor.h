// The socket monitor: one thread that polls every watched descriptor and the
// read end of a wake-up pipe and calls the callback registered with a
// descriptor when a watched condition holds. A condition fires once per
// watch request; the callback asks again when it still waits.
//
// Other threads never touch the watch list: their start, stop and change
// requests go through a transfer buffer of 32 entries, which the monitor
// applies before each wait and when woken. A request that comes while the
// monitor waits wakes it through the pipe, once per wait.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// Conditions handed to a callback.
enum : int32_t { kNotifyRead = 1, kNotifyWrite = 2, kNotifyException = 4 };

// Requests in the transfer buffer.
enum : int32_t {
    kNotifyWatchRead = 0,
    kNotifyWatchWrite = 1,
    kNotifyIgnoreRead = 2,
    kNotifyIgnoreWrite = 3,
    kNotifyCancelled = 6,
    kNotifyStart = 7,
    kNotifyStop = 8
};

inline constexpr int32_t kNotifyXferEntries = 32;
// How long a thread other than the monitor waits for room in a full buffer.
inline constexpr int32_t kNotifyXferWaitMs = 1000;
// How long ShutdownNotify waits for the monitor thread to end.
inline constexpr int32_t kNotifyShutdownWaitMs = 5000;

typedef void (*NotifyCallback)(uintptr_t arg, int32_t events);

extern "C" {

// Starts the monitor thread "Zembrol Socket Monitor Thread"; 0 when it runs.
MgErr InitNotify(void);
// Adds the descriptor with its callback and argument, watching nothing yet.
MgErr StartNotify(int32_t fd, NotifyCallback callback, uintptr_t arg);
// Removes the entry with this callback and argument.
MgErr StopNotify(NotifyCallback callback, uintptr_t arg);
// A watch or ignore request (kNotifyWatchRead .. kNotifyIgnoreWrite).
MgErr ChangeNotify(NotifyCallback callback, uintptr_t arg, int32_t op);
// Stops the monitor thread, waiting at most kNotifyShutdownWaitMs. True when
// it ended; false when it did not answer, in which case its structures stay
// allocated for it.
bool ShutdownNotify(void);
// Writes the transfer buffer and the watch list to the debug stream.
void DumpNotify(void);

}  // extern "C"

// True on the monitor thread. Its own requests never wait for room: those
// beyond the buffer's 32 entries are kept after them, in order.
bool NotifyOnMonitorThread();
// A request of any kind (kNotifyWatchRead .. kNotifyIgnoreWrite, kNotifyStart,
// kNotifyStop) that waits at most waitMs for room in a full buffer. 42 when it
// found none, with the buffer-full report when report is set.
MgErr PostNotify(int32_t op, int32_t fd, NotifyCallback callback, uintptr_t arg, int32_t waitMs, bool report);
