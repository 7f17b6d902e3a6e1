#pragma once

// Checks rows of the generated-code callback slot table.

#include <cstdint>
#include <initializer_list>

#include "manager/app/GenCallbackSlots.h"

// A row naming a routine by its own identifier.
#define ZB_EXPECTED_SLOT(number, routine) \
    GenCallbackSlot { number, #routine, reinterpret_cast<uintptr_t>(&routine) }

// Expects each slot to be in the table once, with that name and address.
void ExpectSlotRows(std::initializer_list<GenCallbackSlot> expected);

// Expects each slot to be one the table keeps for a higher layer, installed
// with that name and address.
void ExpectInstalledSlotRows(std::initializer_list<GenCallbackSlot> expected);

// Installs (address 0: removes) one slot's routine, as a layer's step does.
inline MgErr InstallOneSlot(int32_t slot, char const* name, uintptr_t address) {
    GenCallbackSlot const row{slot, name, address};
    return InstallGenCallbackSlots(&row, 1);
}
