// The type-cast node: the bytes of a value of one type read as a value of
// another, through a big-endian byte string, so the result is the same on
// every machine.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/dstm/DSTM.h"

// Bit 22 of the flags: Booleans of the old 16-bit form (top bit the value).
inline constexpr uint32_t kTypeCastOldBoolean = 0x00400000;

// src is the handle of a string or array source, a pointer to a scalar
// one; dst points to the destination datum. 1 for a substring operand, 2
// for a count too large or no memory; 1 when a flattened array runs out
// of bytes inside an element.
MgErr TypeCastConvert(DSTM const* map, int32_t srcIndex, int32_t dstIndex, void const* src, void* dst,
                      uint32_t flags, void const* vi);
