// Starting a top-level run: the go-rights check with the reservation of the
// VI tree, the preparation of the top element and its queuing, and the run
// of a reentrant instance through its clone record.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class DataSpace;
class VirtualInstrument;

// Error codes of the execution interface.
inline constexpr MgErr kVINotInRunnableState = 1000;
inline constexpr MgErr kVINotExecutable = 1003;
inline constexpr MgErr kNoCloneRecord = 1026;
inline constexpr MgErr kVICannotRunThisWay = 1035;

// LocalGoRights: 0 when the VI may run the data space, with D's priority
// and class taken from the VI and the VI tree reserved; 1 when the code
// of the tree is not ready, 1000 in a state that refuses a run or without
// a parameter table.
MgErr LocalGoRights(VirtualInstrument* vi, DataSpace* ds);

// The top element made ready at level priority (state 8, abort flag 0)
// and sent the code message Go; queued with enqueue. The top element.
QElement* PrepareTopElement(DataSpace* ds, int32_t priority, bool enqueue);

// RunClone: 1000 when the record's VI already runs top level, 1035 for a
// type that does not run on its own, 1026 without a record; else the data
// space started through its context and 0.
MgErr RunClone(void* record, DataSpace* ds);
