// The size questions every data operation asks of a descriptor: the bytes and
// alignment of one datum in memory, its bits in the bit-level form, the size
// classes of strings and arrays, and the comparison of two flat descriptors.
// The C entry points take flat descriptors, each bounded by its own size word,
// and build a descriptor for the call only.
#pragma once

#include <cstdint>

#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDDataOps.h"  // IsRealNumericTypeCode
#include "typedesc/core/flat/TDIter.h"

// The descriptor of the flat form at p, bounded by its size word, in the
// current version; empty for null or bytes that do not hold a descriptor.
TDR TDRFromOwnFlatTD(uint8_t const* p);
// The flat descriptor at p limited to the bytes its size word gives.
TDIter FlatTDOwnBounds(uint8_t const* p);

extern "C" {

// Bytes of one datum; 0 when no descriptor can be built.
int32_t DataSize(uint8_t const* flat);
int32_t DataSizeTDR(TDR const& td);
// The offset rounded up for the type; unchanged when no descriptor can be built.
int32_t AlignDatum(uint8_t const* flat, int32_t offset);
// The difference set of two descriptors: 0 equal (or both null), 0x100 when
// only one can be built.
int32_t CompareTD(uint8_t** a, uint8_t** b);
// As CompareTD after typedef wrappers and clusters of exactly one element
// are stepped over on both sides.
int32_t CompareTDForCopy(uint8_t** a, uint8_t** b);

}  // extern "C"

// The iterator form of AlignDatum, used by the element walkers.
int32_t AlignDatumIter(TDIter const* it, int32_t offset);

// Bits of one datum in the bit-level flattened form: a fixed or bounded
// array counts every element of its declared shape (0 when a dimension is
// variable); -1 when the count does not fit 31 bits.
int32_t BitAccurateDataSize(TDR const& td);
// Data held in a handle: 0x30 to 0x33, 0x37, 0x40.
bool IsHandleTDR(TDR const& td);

// The element count of an array of fixed dimensions only: 0 when one is not
// fixed, -1 past 30 bits, 1 without dimensions.
int32_t FixedArrayEltCount(TDRArrayBase const& array);
// -1 when a dimension is variable, 0x80000000 past 29 bits, else the product
// (bit 31 set when every dimension is fixed).
int32_t ArrayMaxEltCount(TDR const& td);
// The same read from a flat array descriptor.
int32_t FlatArrayMaxEltCount(TDIter const* it);
// 1 all fixed, 2 bounded, 3 some variable, 0 too large or not an array.
int32_t ArraySizeClass(TDR const& td);
bool HasSizeLimit(TDR const& td);
bool IsFixedSizeTD(TDR const& td);
int32_t MaxEltCountTD(TDR const& td);
