// Reset of running VIs: the start of a data space's reset when an element
// leaves the VI it calls or waits for, the reset an execution interface asks
// for, and the end of a reset on the user-interface thread.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class DataSpace;

// A waiting reset gave up before the reset list emptied.
inline constexpr MgErr kResetWaitTimedOut = 56;

extern "C" {

// Under the data space's "dsRights": a waiting caller leaves the VI (sent
// home with state 0, or, as the top element, marked for abort); the owner,
// or no element, starts the reset of the data space. 1 when a reset was
// started, else 0.
int32_t RemQEVIEntry(QElement* element, VIEntry* entry);

}  // extern "C"

// The kernel's part of the reset of a data space (the execution interface's
// Reset, once the VI's state says something runs): with topMustRun, nothing
// happens while the top element is idle (state 0). Otherwise sends the code
// message Reset with the top element, asks every running element to yield
// and works through the reset list. With wait, pumps and works through the
// list until it is empty or the bound ("resetWaitTimeoutMs", milliseconds,
// default 10000) runs out: then the VI is named in a report and
// kResetWaitTimedOut returned. A waiting reset inside another reports
// "Doing a recursive WaitReset for ". 0 otherwise.
MgErr ResetDataSpace(DataSpace* ds, int32_t wait, bool topMustRun);

// The answer to the end of a reset or retry of the VI element (internal
// message 7), under "dsRights": clears the clone elements' abort flags; 1
// when the VI element is not being reset, else header byte 40.
int32_t FinishResetOfVIElement(DSHeader* ds);

// The main event procedure's answer to internal message 7: with a nonzero
// FinishResetOfVIElement the VI is marked idle, the run counter counted and
// the VI element's abort flag cleared; otherwise the VI is resumed through
// its context's execution interface.
void SettleVIRunState(DSHeader* ds);
