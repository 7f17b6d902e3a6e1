// Posted procedures: work that must run on the user-interface thread on
// behalf of an element. The procedure runs at once when the element already
// runs there; otherwise it is posted, the element sleeps on its block's
// occurrence handler, and the occurrence fires once the procedure has run.
// Posted records come from a cache of 32 under gPEHCacheRights.
#pragma once

#include <cstdint>

#include "exec/sync/PostedProcHooks.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "manager/threads/OccurrenceManager.h"

class DataSpace;

// Records the cache keeps for reuse.
inline constexpr int32_t kPEHCacheSize = 32;
// The selector of GetVIRefEventProc, the one procedure HandlerFilter holds.
inline constexpr int32_t kGetVIRefEventSelector = 3;
// Flag of VI flag word 5: set before a clone is disposed.
inline constexpr uint32_t kVIFlag5Disposing = 0x80;

// One posted procedure (fixed memory, zeroed when made).
struct ExecPostedProcRec {
    ExecPostedProc proc;
    ExecPostedProcPB* block;
    Occurrence occurrence;       // fired when done; the block's first word
    DataSpace* dataSpace;        // null when posted without one
    PostedProcWatcher watcher;   // on the link object of the data space's VI
    uint32_t runCount;           // the data space's run counter at posting
    uint32_t const* runCounter;  // and its address
    uint32_t watching;           // 1 while the watcher holds an object

    // Runs the procedure of the selector for the block's element now or on
    // the user-interface thread; a negative level always posts, at the
    // level without its top bit. 0: compiled code continues; 1: the element
    // was queued again or sleeps until the occurrence fires; a procedure's
    // other result as it gave it.
    static int32_t Post(DSHeader* ds, ExecPostedProcPB* block, int32_t selector, int32_t level);
    // On the user-interface thread: a stale record is dropped, else its
    // procedure runs; a non-zero result leaves the record in place.
    static int32_t Handler(ExecPostedProcRec* r);
    // True for GetVIRefEventProc asked by path for a VI that is being disposed.
    static bool HandlerFilter(ExecPostedProcRec const* r);
    // Ends the watcher and gives the record back to the cache (or frees it).
    static void ReleasePB(ExecPostedProcRec* r);
    // Fires the record's occurrence.
    static void SignalDone(ExecPostedProcRec* r);
};

extern "C" {

// The cache and its mutex; 2 (nothing made) when memory fails.
MgErr InitPEHCache(void);
void DisposePEHCache(void);

}  // extern "C"

// A record for the block, from the cache or new; null when memory fails.
ExecPostedProcRec* AcquirePB(ExecPostedProcPB* block, ExecPostedProc proc, Occurrence occurrence, DSHeader* ds);
// False without a procedure, when the VI is gone or no longer owns the
// data space, or when the data space started another run.
bool ExecPostedProcPBIsValid(ExecPostedProcRec const* r);

// Word n of a block (from 0: its target offset / 4).
inline uintptr_t ExecPostedProcPBWord(ExecPostedProcPB const* block, int32_t n) {
    return reinterpret_cast<uintptr_t const*>(block)[n];
}
