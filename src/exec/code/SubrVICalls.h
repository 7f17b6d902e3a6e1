// Calls of VIs that run only as subroutines (their VI-entry record holds a
// lock word instead of a waiting queue): they run inline on the caller's
// thread. Callback-table routines SubrVIEntrance (slot 458) and SubrVIExit
// (459).
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

// SubrVIEntrance's answer when the callee runs inline now.
inline constexpr int32_t kSubrVIEntered = 0x10000;
// The state of a caller that retries a busy callee.
inline constexpr uint8_t kSpinningState = 6;

extern "C" {

// kSubrVIEntered when the caller holds the callee, whose element became the
// context's current element. Busy: 0 when the caller is to retry (it gets
// state 6 and runs again after 1 ms), or, with a call site that may use
// another instance, -1 when there is none; with one, the waiting element
// gets state 2 (this caller, 0) or 5 (the context's subroutine caller, -1)
// and the caller's ErrorStop is told. A bad record is reported: -1.
int32_t SubrVIEntrance(QElement* caller, VIEntry* callee);
// The caller to continue with inline, now the context's current element;
// null when it waits for another instance (or the record is bad). Releases
// the callee.
QElement* SubrVIExit(VIEntry* callee);

}  // extern "C"
