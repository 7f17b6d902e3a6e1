// The one sort and binary search of the engine over arrays of fixed-size
// elements, with the clamp and exchange helpers they use.
#pragma once

#include <cstdint>

extern "C" {

// Negative when a sorts before b, 0 when equal, positive after.
typedef int32_t (*CompareProcPtr)(void const* a, void const* b);
typedef int32_t (*CompareExProcPtr)(void const* a, void const* b, void* userData);
typedef void (*ExchgProcPtr)(void* a, void* b, int32_t byteCount);

// low when high <= low or value < low, else the smaller of value and high.
int32_t Pin(int32_t value, int32_t low, int32_t high);

// Exchange byteCount / 4 words, byteCount / 2 halfwords or byteCount bytes.
void ExchgL(void* a, void* b, int32_t byteCount);
void ExchgW(void* a, void* b, int32_t byteCount);
void ExchgB(void* a, void* b, int32_t byteCount);

// Unstable in-place sort; QSort2 sorts count elements of eltSize bytes lying
// stride bytes apart.
void QSort(void* base, int32_t count, int32_t eltSize, CompareProcPtr compare);
void QSort2(void* base, int32_t count, int32_t eltSize, int32_t stride, CompareProcPtr compare);
void QSortWithData(void* base, int32_t count, int32_t eltSize, CompareExProcPtr compare, void* userData);

// Index of an element equal to the key (compare(key, element)), or the
// complement of the insertion point.
int32_t BinSearch(void const* base, int32_t count, int32_t eltSize, void const* key, CompareProcPtr compare);
int32_t BinSearchEx(void const* base, int32_t count, int32_t eltSize, void const* key, CompareExProcPtr compare,
                    void* userData);

// Calls the two-argument compare routine passed as the user value.
int32_t CmpToCmpEx(void const* a, void const* b, void* compare);

// The multiple of step nearest to value, halves away from zero; a step of 0
// gives the value, and a result past the int32 range the nearest one within it.
int32_t RoundToMultiple(int32_t value, int32_t step);

}  // extern "C"

// The exchange routine the sort uses for elements of this size.
ExchgProcPtr SortExchangeFor(int32_t eltSize);

// Ranges the sort can keep pending; the smaller side of every partition is
// sorted first, so fewer than 40 are ever used for an int32 count.
inline constexpr int kSortRangeStackSize = 512;
