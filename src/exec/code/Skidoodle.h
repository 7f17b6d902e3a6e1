// The resume address that hands an element to its data space's Run
// procedure.
#pragma once

#include <cstdint>

extern "C" {

// Code procedure: calls slot 0 of the data space's code-procedure table with
// the header and the element and answers its result; 0 without a table.
uintptr_t Skidoodle(void* ds, void* yieldCountdown, void* element, void* callbacks);

}  // extern "C"
