// What posted procedures need of the layers above the execution system:
// the procedure behind each selector (the run-time primitives), whether a
// loop mask is held back by a tracking or loading phase (the shell), and,
// from the linker, the VI of a name with its flag word 5 and a watcher on
// the link object of a data space's VI. Each layer installs its entries at
// start-up; until then each gives the answer stated with it.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"

class DataSpace;
class VirtualInstrument;

// A procedure run on behalf of an element: 0 when it has finished.
using ExecPostedProc = int32_t (*)(ExecPostedProcPB* block);

// Storage of one watcher, inside a posted record.
struct PostedProcWatcher {
    void* words[2];
};

// The procedure of a selector, null for an unknown one. Without it: none.
extern HookSlot<ExecPostedProc (*)(int32_t selector)> gExecPostedProcSelector;
// True while the loop mask is held back. Without it: false.
extern HookSlot<bool (*)(int32_t mask)> gExecLoopMaskIsBusy;
// The VI of that name in memory, or null; its flag word 5. Without them:
// none, 0.
extern HookSlot<VirtualInstrument* (*)(unsigned char const* name)> gExecFindVIByName;
extern HookSlot<uint32_t (*)(VirtualInstrument const* vi)> gExecVIFlags5;
// Makes a watcher in the storage on the link object of the data space's
// VI; false when none was made (the storage stays as it was). Without it:
// false.
extern HookSlot<bool (*)(PostedProcWatcher* storage, DataSpace* ds)> gExecWatchDataSpaceVI;
// True while the watched object exists and its VI still owns the data
// space. Without it: true.
extern HookSlot<bool (*)(PostedProcWatcher const* storage, DataSpace* ds)> gExecWatchedVIOwns;
// Ends a watcher that gExecWatchDataSpaceVI made. Without it: nothing.
extern HookSlot<void (*)(PostedProcWatcher* storage)> gExecEndWatch;

ExecPostedProc ExecSelectedPostedProc(int32_t selector);
bool ExecLoopMaskIsBusy(int32_t mask);
VirtualInstrument* ExecFindVIByName(unsigned char const* name);
uint32_t ExecVIFlags5(VirtualInstrument const* vi);
bool ExecWatchDataSpaceVI(PostedProcWatcher* storage, DataSpace* ds);
bool ExecWatchedVIOwns(PostedProcWatcher const* storage, DataSpace* ds);
void ExecEndWatch(PostedProcWatcher* storage);
