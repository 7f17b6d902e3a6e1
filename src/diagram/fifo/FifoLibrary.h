// The FIFO library's nine entry points: each starts on a fallback of its own
// and is bound by symbol name when the library loads.
#pragma once

#include <atomic>
#include <cstdint>

#include "diagram/fifo/NBFifoInterface.h"
#include "manager/report/MgErr.h"

// The error the library's fallbacks answer: no FIFO library.
inline constexpr MgErr kFifoNoLibrary = -2209;

// In binding order.
enum FifoEntry : int {
    kFifoCreate,
    kFifoCreateInstance,
    kFifoDestroyInstance,
    kFifoDestroyHint,
    kFifoDestroy,
    kFifoRead,
    kFifoWrite,
    kFifoResetCallback,
    kFifoUnreserveCallback,
    kFifoEntryCount
};

// The symbol names in binding order, ended by an empty string.
extern char const* const gFIFODLLEntryNames[kFifoEntryCount + 1];
extern std::atomic<void*> gFIFODLLEntryFuncs[kFifoEntryCount];

// The error a failed creation reports: -2200 before the first load attempt,
// -2209 from it on, -2 once every entry point is bound.
MgErr FifoDefaultCreateFailErr();

// Loads the library when it is not loaded and binds its entry points in
// order, stopping at the first name not found (that one and those after it
// keep their fallbacks). A library that does not load is tried again on the
// next call. 0, or the error of the path, the load or the binding.
MgErr BindFifoLibrary();

// Puts every entry back on its fallback, unloads the library and forgets
// that a load was tried: the engine as before its first FIFO call.
void UnbindFifoLibrary();

// Whether the entry is on its fallback.
bool FifoEntryOnFallback(FifoEntry entry);

template <class Proc>
Proc FifoProc(FifoEntry entry) {
    return reinterpret_cast<Proc>(gFIFODLLEntryFuncs[entry].load(std::memory_order_acquire));
}
