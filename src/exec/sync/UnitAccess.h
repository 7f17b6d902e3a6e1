// Unit access: exclusive use of an instrument unit by one element at a time.
// An element that finds the unit taken waits in the unit's queue of five
// levels instead of spinning, and the release hands the unit to the first
// waiter of the highest level.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/ThMutex.h"

inline constexpr uint32_t kUnitAccessTag = ZB_ABI_TAG('U', 'A', 'C', 'C');
// The smallest record compiled code may ask for.
inline constexpr int32_t kUnitAccessMinSize = 16;

// Results of UnitAccess.
enum : int32_t { kUnitProceed = 0, kUnitWait = 1, kUnitDone = 3 };
// Its requests.
enum : int32_t { kUnitStopWaiting = 0, kUnitAcquire = 1, kUnitRelease = 2 };

// Fixed memory, zeroed; the first four words as compiled code knows them.
struct UnitAccessRec {
    uint32_t tag;       // kUnitAccessTag
    ThMutex rights;     // "UnitRights": the owner and the queue
    QElement* owner;    // null while the unit is free
    ExecQ* waiting;     // five levels
};

extern "C" {

// A record of at least size bytes; null for a size below 16 or without memory.
UnitAccessRec* NewUnitAccessRec(int32_t size);
void DisposeUnitAccessRec(UnitAccessRec* u);
// fn 1 acquires (0 proceed, 1 wait), 0 stops waiting, 2 releases (3 both).
int32_t UnitAccess(UnitAccessRec* u, QElement* e, int32_t fn);
// Every waiting element back to its caller context's run queue.
void ReleaseUnitWaiters(UnitAccessRec* u);

}  // extern "C"
