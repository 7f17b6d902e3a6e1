// The process-wide cleanup table: procedures (taking one 32-bit argument,
// usually a refnum) registered by whatever a running VI opens, keyed by the
// VI and the data space that own the resource, and called when that data
// space finishes or its VI goes idle or is reset. An entry may hold one purge
// protection of a VI while it exists.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "objmgr/sessions/RTCleanupProcs.h"

class DataSpace;
class VirtualInstrument;

enum CleanupMode : int32_t {
    kCleanupRemove = 0,             // remove the entry of the procedure and argument
    kCleanupOwnDS = 1,              // the calling VI's own data space
    kCleanupOutermostDS = 2,        // the outermost data space; run when it finishes
    kCleanupOutermostVIIdle = 3,    // its VI; run when the VI goes idle or is reset
    kCleanupOutermostDSOther = 4,   // as 2, nothing from code of the entry's own VI
    kCleanupOutermostIdleOther = 5, // as 3, with the exception of 4
    kCleanupPerElement = 6,         // the data space's per-element table
    kCleanupProtectedVI = 7,        // call every entry protecting the VI
};

// Creation (256 cleared entries, the mutex "CleanupTable::mutex_") and
// destruction of the table; the execution system's start-up and shutdown.
MgErr InitCleanupProcTbl();
void DisposeCleanupProcTbl();

// Registers (modes 1 to 5), removes (0) or runs the entries protecting
// protectedVI (7). 1 when an entry was added, removed or run, else 0; 2 when
// the table could not grow. Modes 4 and 5 register nothing while the calling
// thread's current element runs in a data space of vi. A repeated
// registration keeps its entry and takes the protection only when the entry
// had none.
int32_t SetCleanupProc(VirtualInstrument* vi, DataSpace* ds, RTCleanupProc proc, uint32_t arg, int32_t mode,
                       VirtualInstrument* protectedVI);
// SetCleanupProc without data space or protection; 0 for mode 6.
int32_t SetCleanupProcUnlessMode6(VirtualInstrument* vi, RTCleanupProc proc, uint32_t arg, int32_t mode);

// Calls and removes the entries of modes 2 and 4 of the data space's VI
// whose data space is null or ds; with a null ds every entry. Then tells the
// development host. Procedures run with the table unlocked and may register
// or remove entries: each matching entry runs exactly once.
void RunCleanupProcsForDS(DataSpace* ds);
// The same for the entries of modes 3 and 5 (nothing for a null data space
// or VI).
void RunCleanupProcsForVIIdle(DataSpace* ds);

// Entries in use and entries the table holds (0 without a table).
int32_t CleanupEntryCount();
int32_t CleanupTableCapacity();
// The mode of the first entry of the procedure and argument; -1 for none.
int32_t CleanupModeOf(RTCleanupProc proc, uint32_t arg);

// Installs RTSetCleanupProc as the object managers' registration of cleanup
// procedures.
void InstallCleanupProcHook();

extern "C" {

// The registration that run-time primitives make from a running VI (the
// calling thread's current element): mode 0 removes, 6 goes to the
// element's per-element pair, other modes register for the element's own
// data space (1) or the outermost caller's (2 to 5) and its VI. Inside
// external code (run stage -1) the entry protects the VI (a clone's source).
// The answer of SetCleanupProc (1 for a new entry), or of the pair for mode
// 6. Without a current element "NULL curElem in RTSetCleanupProc" is
// reported and 0 returned; without an outermost data space 0.
MgErr RTSetCleanupProc(RTCleanupProc proc, uint32_t arg, int32_t mode);
// Does nothing; 0.
MgErr EnableRefLeakReporting(void);

}  // extern "C"
