// The bit-level form for external code: a handle holding an int32 word count
// and that many 32-bit words, all most significant byte first. Bit i of the
// datum is bit 31 - i % 32 of word i / 32; a datum of one word is moved to
// its low end. The type is the descriptor of the variant pointed to, void
// when there is none.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class ZbVariant;

extern "C" {

// The datum of *variant into *result (made or resized). 1 for a nonzero
// reserved word or a null pointer, 2 when memory runs out.
MgErr BitwiseFlattenTDR(int32_t reserved, ZbVariant** variant, UHandle* result);
// The datum at data, of the type of *type, into *result, which should already
// hold the bits (it is made or grown, and reported, when not).
MgErr BitwiseFlattenRTTDR(int32_t reserved, ZbVariant** type, void const* data, UHandle* result);
// A datum of the type of *type read from *bits into *result (made when null).
// 1 also for a handle shorter than its count word or the type's bits say.
MgErr BitwiseUnflattenTDR(int32_t reserved, UHandle* bits, ZbVariant** type, ZbVariant** result);
// The same read straight into the caller's datum.
MgErr BitwiseUnflattenRTTDR(int32_t reserved, UHandle* bits, ZbVariant** type, void* data);

}  // extern "C"
