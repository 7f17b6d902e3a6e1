// How compiled code enters and leaves a VI: the callback-table routines
// VIEntrance (slot 445), VIExit (448) and VIEnt (470).
//
// After VIEntrance answers 1 the caller's code continues into the callee on
// this thread: it calls the callee's code entry (header codeEntry) with the
// callee's header and the VI-entry element. After VIExit the callee's code
// continues with the answered element's resume address (the caller runs on
// here), returns the header's code entry to the kernel on 0 (the VI's
// element runs again, for the next caller) or returns 0 on 1.
//
// Locks: a VI's "dsRights" mutex, then a run-queue lock; every element is
// queued after "dsRights" is released, but for a waiting caller that is
// being reset, which goes back to its queue at once.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

extern "C" {

// The caller element enters the callee: 1 when the callee runs on this
// thread now (the VI-entry element became the context's current element),
// 0 when the caller waits (for the VI, or for its run on another system)
// or goes back to its queue to be reset. A bad record is reported and
// gives 0.
int32_t VIEntrance(QElement* caller, VIEntry* callee);
// The callee's run ends: the caller element when it continues on this
// thread, 0 when the VI-entry element continues here for the next waiting
// caller, 1 when nothing continues here. A bad record, or one without
// caller, is reported and gives 1.
uintptr_t VIExit(VIEntry* callee);
// Does nothing.
void VIEnt(void);

}  // extern "C"

// VIExit's answer as the element to continue with; null for 0 and 1.
inline QElement* VIExitElement(uintptr_t result) {
    return result > 1 ? reinterpret_cast<QElement*>(result) : nullptr;
}
