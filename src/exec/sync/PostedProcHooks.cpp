/*
 * Defines the hook slots and a wrapper for each, which calls the installed hook or else gives a
 * fixed answer. Each wrapper loads its slot once, so the pointer it tests is the one it calls.
 */
#include "exec/sync/PostedProcHooks.h"

HookSlot<ExecPostedProc (*)(int32_t)> gExecPostedProcSelector("PostedProcHooks.selector");
HookSlot<bool (*)(int32_t)> gExecLoopMaskIsBusy("PostedProcHooks.loopMaskIsBusy");
HookSlot<VirtualInstrument* (*)(unsigned char const*)> gExecFindVIByName("PostedProcHooks.findVIByName");
HookSlot<uint32_t (*)(VirtualInstrument const*)> gExecVIFlags5("PostedProcHooks.viFlags5");
HookSlot<bool (*)(PostedProcWatcher*, DataSpace*)> gExecWatchDataSpaceVI("PostedProcHooks.watchDataSpaceVI");
HookSlot<bool (*)(PostedProcWatcher const*, DataSpace*)> gExecWatchedVIOwns("PostedProcHooks.watchedVIOwns");
HookSlot<void (*)(PostedProcWatcher*)> gExecEndWatch("PostedProcHooks.endWatch");

// A null result makes ExecPostedProcRec::Post return 0 without running or posting anything.
ExecPostedProc ExecSelectedPostedProc(int32_t selector) {
    auto const select = gExecPostedProcSelector.load();
    return select ? select(selector) : nullptr;
}

bool ExecLoopMaskIsBusy(int32_t mask) {
    auto const busy = gExecLoopMaskIsBusy.load();
    return busy && busy(mask);
}

VirtualInstrument* ExecFindVIByName(unsigned char const* name) {
    auto const find = gExecFindVIByName.load();
    return find ? find(name) : nullptr;
}

// A null vi also gives 0, so no flag reads as set.
uint32_t ExecVIFlags5(VirtualInstrument const* vi) {
    auto const flags = gExecVIFlags5.load();
    return flags && vi ? flags(vi) : 0;
}

// On false the caller leaves watching at 0, and ExecEndWatch is not called for that storage.
bool ExecWatchDataSpaceVI(PostedProcWatcher* storage, DataSpace* ds) {
    auto const watch = gExecWatchDataSpaceVI.load();
    return watch && watch(storage, ds);
}

// Answers true when no hook is installed, since false would make StalenessOf report the VI as gone
// and the record would be dropped.
bool ExecWatchedVIOwns(PostedProcWatcher const* storage, DataSpace* ds) {
    auto const owns = gExecWatchedVIOwns.load();
    return !owns || owns(storage, ds);
}

void ExecEndWatch(PostedProcWatcher* storage) {
    if (auto const end = gExecEndWatch.load())
        end(storage);
}
