// Dynamic event registration: registration refnums of gDynamicEventRegJar,
// each naming a DynEventRegInfo record and an oracle queue, and the walk
// that turns the record's entries into registrations of the oracle.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

struct GenericRefObject;

// Errors of the registration.
inline constexpr MgErr kDynRegBadRegErr = 1055;  // no record, or a queue the oracle lacks
inline constexpr MgErr kDynRegVIRefErr = 1001;   // a VI reference registers no events here
inline constexpr MgErr kDynRegAppRefErr = 1025;
inline constexpr MgErr kDynRegNoVIErr = 1026;  // no VI, or no callback VI where one is required

extern "C" {

// Callback slot 758: the record of *refnum, or of a new refnum written
// there; null for a null refnum pointer, a failure, or a live refnum whose
// entry count differs. A non-zero owner word frees any live one first.
UHandle DynEventAllocRegInfo(int32_t entryCount, int32_t ownerWord, MagicCookie_t* refnum);
// Callback slot 761: registers (register non-zero) or unregisters every
// entry of the record. 0, the first registration error, else the last
// unregistration error.
MgErr DynEventRegister(void* caller, UHandle info, int32_t reg);
// Callback slot 760: unregisters the entries, destroys the queue, frees the
// record; the result of disposing the cookie.
MgErr DynEventFreeRegInfo(void* caller, MagicCookie_t refnum, int32_t force, int32_t argument);
// Callback slot 786: nothing to do on this target.
MgErr DynEventAllocGUIDInfo(void);

}  // extern "C"

// The cleanup procedure of a registering VI's data space: frees with force.
MgErr DynEventCleanupProc(uint32_t refnum);
// The oracle queue of a live registration; false when the jar lacks it.
bool DynEventRegQueue(MagicCookie_t refnum, int32_t* queue);
bool IsDynEventRegRefnum(uint32_t refnum);
// An object-manager session closes (the registry's lock held): its
// registrations are undone and their values cleared.
void UnregisterSessionEvents(GenericRefObject* obj);
