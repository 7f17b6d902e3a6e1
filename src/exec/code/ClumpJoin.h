// The join of parallel code paths of one VI: the callback-table routine
// CondSchedClmp (slot 447).
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

// The system argument that queues the joined element on its data space's
// own run queue.
inline constexpr int32_t kDataSpaceRunQueue = -1;

extern "C" {

// A path arrives at the element, whose short count says how many must
// still come: 0 while others are awaited (a count of 0 is reported and
// never becomes ready), 1 when the element is ready. Ready with requeue set,
// the element is queued: on its data space's run queue for system -1,
// otherwise on the system at its data space's priority in class system.
// Without requeue it continues on this thread in place of the current
// element (reported, and queued instead, when there is none: 0).
int32_t CondSchedClmp(QElement* element, int32_t system, int32_t requeue, QElement* current);

}  // extern "C"
