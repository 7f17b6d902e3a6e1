// The routines behind the numbered slots of the generated-code callback table,
// for the execution system to build the table from.
#pragma once

#include <cstddef>
#include <cstdint>

struct GenCallbackSlot {
    int32_t slot;
    char const* name;
    uintptr_t address;
};

// Rows in ascending slot order.
extern const GenCallbackSlot gGenCallbackSlots[];
extern const size_t gGenCallbackSlotCount;
