// The callback-table slots served by the math support and the real and
// complex run-time routines, as rows for the generated-code callback table.
#pragma once

#include <cstdint>
#include <span>

// A routine address as the table holds it; callers cast it back to the
// routine's own type.
using NumericRTRoutine = void (*)();

struct NumericRTSlot {
    int32_t slot;
    char const* name;
    NumericRTRoutine routine;
};

// The rows in ascending slot order: 30 to 33, 37 and 52 to 290.
std::span<NumericRTSlot const> NumericRTSlots();
