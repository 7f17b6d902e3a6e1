// The routines behind the numbered slots of the generated-code callback table,
// for the execution system to build the table from. The rows are made from
// the slot list GenCallbackSlots.txt; GenCallbackSlotNumbers.h, made from the
// same list, names the slot numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

struct GenCallbackSlot {
    int32_t slot;
    char const* name;
    uintptr_t address;
};

// A row for a routine under its own name.
#define ZB_GEN_SLOT(number, routine) GenCallbackSlot{number, #routine, reinterpret_cast<uintptr_t>(&routine)}
// A row for one of several routines of that name, picked by its type.
#define ZB_GEN_SLOT_AS(number, routine, type) \
    GenCallbackSlot{number, #routine, reinterpret_cast<uintptr_t>(static_cast<type>(&routine))}

// Rows in ascending slot order.
extern const GenCallbackSlot gGenCallbackSlots[];
extern const size_t gGenCallbackSlotCount;

// Slots whose routines live in layers above this one. The table keeps each of
// them with its routine's name; the owning layer installs the routine at
// start-up, and until then the slot has none (address 0). Rows in ascending
// slot order, none of them among the rows above.
size_t GenCallbackInstalledSlotCount();
GenCallbackSlot GenCallbackInstalledSlot(size_t index);
// Installs (address 0: removes) the routine of each row in turn; 1 for the
// first row naming a slot the table does not keep under that name.
MgErr InstallGenCallbackSlots(GenCallbackSlot const* rows, size_t count);

// The census of those slots: "GenCallbacks.<routine>" for each still
// without its routine.
HookNames EmptyGenCallbackSlots();

// The routine of a slot, the table's own or an installed one; 0 for none.
uintptr_t GenCallbackSlotRoutine(int32_t slot);

// The name of the routine of a slot; null for a slot without one and for the
// last slot, which holds the table itself.
char const* GenCallbackSlotName(int32_t slot);

// Receives every install of a higher layer's routine (address 0: a removal):
// the execution system's callback table. Setting a sink hands it every
// installed row first, so that it misses none installed before.
typedef void (*GenCallbackSlotSink)(int32_t slot, uintptr_t address);
void SetGenCallbackSlotSink(GenCallbackSlotSink sink);
