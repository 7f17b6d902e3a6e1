// One-dimensional arrays of handles (strings, paths) as their data lies in
// a handle: the 32-bit count, then the element handles from the element
// offset, which is pointer-aligned.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

inline constexpr std::size_t kHandleArrayElementOffset = sizeof(void*) > 4 ? sizeof(void*) : 4;

int32_t HandleArrayCount(UHandle array);
// The first element; null for a null array.
void** HandleArrayElements(UHandle array);
// Makes or resizes the array to n elements: new ones are null, those past n
// go through dispose. 2 when memory runs out (the array keeps what it held).
MgErr SetHandleArraySize(UHandle* array, int32_t n, void (*dispose)(void* element));
