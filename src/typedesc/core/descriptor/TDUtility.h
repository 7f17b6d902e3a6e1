// Small routines shared by the descriptor classes and their users: the
// string hash of attributes, identities and the flat-type cache, the rounding
// behind datum alignment, the Boolean forms of old data and descriptors,
// default descriptors by type code, raw-pointer conversions and the types of
// variants.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/refcount/TDRefCountedPtr.h"

class TDImp;
class TDR;
class TDW;
class ZbVariant;

// x rotated left by n mod 32.
inline uint32_t TDUtilityRotateLeft(uint32_t x, uint32_t n) {
    n &= 31;
    return n ? (x << n) | (x >> (32 - n)) : x;
}

// h = rotl(h + c_i, i) over the bytes c_1, c_2, ... (unsigned, i from 1).
// The C-string form stops at the terminating zero; the Pascal form after its
// length or at the first zero byte. Null and empty strings hash to 0.
uint32_t HashCString(char const* s);
uint32_t HashPString(unsigned char const* p);

// The offset rounded up to a multiple of the alignment a, a capped at max and
// 0 taken as 1.
int32_t AlignOffset(int32_t a, int32_t offset, int32_t max);

// Old Boolean arrays (type code 0x20) keep 16 elements a 16-bit word, most
// significant bit first, each row of rowLength elements starting on a fresh
// word. Code 0x20 packs the n bytes into the words, 0x21 unpacks the words
// into bytes of 0 or 1. 1 (reported) for another code; n of 0 or from 2^31
// on does nothing.
MgErr ConvertBoolArrayElts(uint16_t* words, uint8_t* bytes, uint32_t n, int32_t rowLength, int32_t typeCode);

// Gives the Booleans of a private descriptor tree the 16-bit form (target
// nonzero) or the plain one, in place; 1 when anything changed.
int32_t ConvertBooleanTDs(TDImpPtr& td, int32_t target);

// The built-in descriptor of the code (0x15 gives that of 0x05 and so on);
// gNullTD, reported, for codes without one.
TDR GetDefaultTDForTypeCode(int32_t typeCode);
// A writable private copy of it in *out; empty when there is none.
void MakeDefaultTD(TDW* out, int32_t typeCode);

// A read-only handle of the descriptor when it is checked in, else empty.
TDR* TDRFromTDImp(TDR* out, TDImp* td);
TDImp* GetTDImp(TDR const& td);
// Empties the handle; nothing for null.
void ClearTDR(TDR* td);

extern "C" {

// The flat form of the variant's type (of the void descriptor when it has
// none) in a new pointer block, the caller's; null for a null variant or
// without memory.
uint8_t* GetTypeFromZbVariant(ZbVariant* variant);
// Gives the variant the void type: 1 for a null variant, else the result.
MgErr ResetTypeInZbVariant(ZbVariant* variant);

}  // extern "C"
