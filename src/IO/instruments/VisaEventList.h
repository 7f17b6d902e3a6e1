// The enabled-event list of a session record: a handle of {int32 count,
// count x event type}, at most 50 types, freed when its last type goes.
#pragma once

#include <cstdint>
#include <vector>

#include "IO/instruments/VisaTypes.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

inline constexpr int32_t kVisaMaxEventTypes = 50;

// The type's position in the list, -1 when absent.
int32_t VFindEventType(UHandle list, ViEventType type);
// The type appended; 2 when the list is full or memory is short.
MgErr VAppendEventType(UHandle* list, ViEventType type);
// The type appended unless listed already.
MgErr VAddEnabledEvent(UHandle* list, ViEventType type);
// The type at the position removed, the last one moving into its slot;
// nothing changes when the position holds another type.
MgErr VRemoveEventAt(UHandle* list, int32_t at, ViEventType type);
MgErr VRemoveEnabledEvent(UHandle* list, ViEventType type);
void VDisposeEventList(UHandle* list);
// The listed types in order, at most 50.
std::vector<ViEventType> VListedEventTypes(UHandle list);
