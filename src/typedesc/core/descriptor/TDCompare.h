// Comparison of descriptors: the type checking of wires, calls and variants
// (CmpTDs, 0 when the types match, else result bits) and the total order
// used to sort descriptors (CompareTDAttributes).
#pragma once

#include <cstdint>

class TDImp;

// Options of CmpTDs.
enum : int32_t {
    kCmpNames = 0x1,           // the names of these two descriptors
    kCmpPartNames = 0x2,       // also the names of their parts
    kCmpTypedefAsType = 0x4,   // a typedef difference counts as 0x100
    kCmpIgnoreTypedefs = 0x8,  // typedef attributes are ignored
    kCmpFlags = 0x40,          // the flags words and the signature flags
    kCmpVariantAs10 = 0x2000,  // a variant mismatch counts as 0x10
    kCmpStrictVariant = 0x4000,
    kCmpTypedefNamesOnly = 0x8000,  // typedef values are not compared
    kCmpTypedefsHandled = 0x100000  // internal
};

// Result bits of CmpTDs; kinds add their own.
enum : int32_t {
    kCmpTypedefDiffers = 0x1,
    kCmpVariantDiffers = 0x10,
    kCmpTypeDiffers = 0x100,
    kCmpArrayOfOther = 0x400,  // with 0x100: one is an array of the other
    kCmpNameDiffers = 0x8000
};

// a compared with b under the options; null matches only null.
int32_t CmpTDs(TDImp const* a, TDImp const* b, int32_t options);
// Each side replaced by its element while it is a cluster of one element;
// then a's CmpTD with b and options 0.
int32_t CmpTDsUnwrappingClusters(TDImp const* a, TDImp const* b);
// Negative, zero or positive: type codes, then names, then typedefs, then
// the kinds' own order.
int32_t CompareTDAttributes(TDImp const* a, TDImp const* b);

// The order of two fields in the kinds' own orders: a - b where that fits a
// 32-bit result, else its sign, so that the order of a pair is the same from
// both sides however far apart they lie.
template <class T>
constexpr int32_t SortingDifference(T a, T b) {
    int64_t const d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
    return d > INT32_MAX ? 1 : d < INT32_MIN ? -1 : static_cast<int32_t>(d);
}
