// The single-stepping queue of a data space: the elements stopped by
// single-stepping, in the order they stopped. A data space has none until
// its first element stops; every access holds the data space's mutex
// ("dsRights"). Disposing the data space releases what is left.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class DataSpace;

// The element stops at a step: appended, the queue made when there is none.
// 1 for a bad data space or element, 2 without memory; an element already
// in a queue stays where it is (0).
MgErr DSSingleStepStop(DSHeader* ds, QElement* element);
// Takes the element when it heads the queue: 1 taken, 0 not the first (the
// queue unchanged), -1 no queue.
int32_t DSSingleStepTakeFirst(DSHeader* ds, QElement* element);
// Puts the element back at the queue's end: 1 appended, 0 already in a
// queue, -1 no queue.
int32_t DSSingleStepPutBack(DSHeader* ds, QElement* element);
// Every element of the queue onto its run queue, in order.
void DSSingleStepEmptyIntoRunQ(DSHeader* ds);
// The number of elements waiting; -1 without a queue.
int32_t DSSingleStepCount(DSHeader* ds);
// Releases the queue; its elements are unlinked, not run.
void DSDisposeSingleStepQueue(DataSpace* ds);
