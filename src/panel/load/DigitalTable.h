// Comparison of digital tables: rows of signal states, stored once per
// transition (a sample index where the row takes effect) or once per sample.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"

// The value of a digital table: a handle of transitions (int32 count, then
// that many ascending sample indices; null or empty: one row per sample)
// and a handle of data (int32 rows, int32 signals, then rows x signals
// state bytes, row after row).
struct DigitalTable {
    UHandle transitions;
    UHandle data;
};

inline constexpr int32_t kDigitalTableTypeCode = 0x54;
inline constexpr int32_t kBooleanTypeCode = 0x21;

// 0 equal, 1 different; a table whose counts do not fit its handles differs
// from everything.
int32_t CmpDigitalTableToDigitalTable(DigitalTable const* a, DigitalTable const* b);

extern "C" {
// Two digital tables, or a digital table and a Boolean (a table is true when
// every state is 1 or 4, false when every state is 0 or 3, and an empty one
// is neither); 0 equal, else 1. Another pair of types is reported.
int32_t CmpDigitalTableData(int32_t typeA, void const* a, int32_t typeB, void const* b);
}
