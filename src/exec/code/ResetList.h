// The reset list: the data spaces whose reset is under way, kept (sorted by
// address) until none of their elements carries the abort flag. Filled by
// any thread under the data space's "dsRights"; worked through on the
// user-interface thread only. The list's own lock is taken after
// "dsRights" and never held while another lock is taken.
#pragma once

#include <cstdint>

#include "manager/app/EventQueue.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

struct DSHeader;
struct QElement;

// The room the list has at its creation.
inline constexpr int32_t kResetListInitialRoom = 512;

// The front-panel protocol's flush of its pending work on a reset. Without
// it: nothing to flush.
extern HookSlot<void (*)()> gResetFlushRemotePanels;

// With the execution systems (InitExec, FinishExec): 2 without memory.
MgErr InitResetList();
void FinishResetList();

// gResetInProgress: the list is not empty.
bool ResetInProgress();
// Adds the data space unless it is there: true when it was added.
bool ResetListInsert(DSHeader* ds);
bool ResetListContains(DSHeader const* ds);
// The data spaces on the list.
int32_t ResetListCount();

// Removes every copy of the data space from the list and reports
// "ResetDSRemove: removing dsh " the header " from " the VI.
void ResetDSRemove(DSHeader* ds);

// Walks the top element and the elements of the following indices until
// one is missing: a waiting element (state 2 to 4) gets state 0 and goes
// back to its owning context's run queue, so that it sees its abort flag.
// 1 when no element carries the abort flag.
int32_t ResetElementsOfDS(QElement* top);

// The predicate of WPurgeEvents: a panel open or close notification (code
// 1000 or -1000) of kind 1 or 2 whose element carries abort flag 1. Its
// element gets state 1 and is queued, or, when data points to a
// std::vector<QElement*>, is added there for the caller to ready once the
// event queue's lock is released. 1 to purge the event.
int32_t ResetExecOpenCloseFPEvents(WEvent const* event, intptr_t data);

// On the user-interface thread: purges the notifications above, lets the
// front-panel protocol flush, and drops each data space none of whose
// elements carries the abort flag any more. 1 when the list is empty
// afterwards; 0 while it is not, or on any other thread (which leaves it
// alone).
int32_t ProcessResetList();

// On the user-interface thread: takes the run-end messages (6 and 7) of the
// data spaces on the list out of the event queue and delivers them at once.
// A waiting reset needs them, and inside a nested loop the queue holds them
// back for the root loop. Their number; 0 on any other thread.
int32_t DeliverPendingRunEnds();
