// Type strings: an int32 count of 16-bit words (in the handle's byte order),
// then a flat descriptor; the form in which older VIs and external code pass
// a type. Strings of the oldest form lack their 4-byte size word and
// Booleans were 16 bits wide. Every walk stays within the words given and
// nests no deeper than kMaxNestingDepth.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/flat/TDIter.h"

enum FlatTypeFormatCode : int32_t {
    kFlatTypeUndecided = 0,
    kFlatTypeOld = 1,
    kFlatTypeCurrent = 2,
    kFlatTypeAmbiguous = 3,
    kFlatTypeMalformed = 4,
};

// The version whose type strings have string size words and 8-bit Booleans.
inline constexpr int32_t kTypeString708Version = 0x07008000;

// Which form the flat descriptor at td, of at most words 16-bit words, has.
int32_t FlatTypeFormat(uint8_t const* td, int32_t words);

// The string descriptors (0x30, 0x32, 0x33, 0x37) in the tree; -1 when it
// does not lie whole within the iterator.
int32_t CountStringTDs(TDIter td);

// The count of 16-bit words of a type string (an int32 count, then the
// words); -1 for a null handle, one shorter than its count word, or a count
// that is negative or past the handle.
int32_t TypeStringWordCount(UHandle typeString);
// The descriptor of the type string, whole within the words its count
// gives and the handle holds; null when it holds none.
TDIter TypeStringTD(UHandle typeString);

// Removes (toOld) or inserts, as -1, the size word of every string in the
// type string's descriptor, resizing the handle by 4 bytes and the count by
// 2 words per string. 1 for a handle that holds no whole descriptor, else
// the resize's error.
MgErr ConvertStringTDsInTypeString(UHandle typeString, bool toOld);

// Writes the descriptor as a type string of the 7.0.8 form into the handle;
// 1 for a descriptor whose flat size does not fit 16 bits, an empty
// descriptor or a null handle, nothing written. With strip the typedefs are
// removed first. The thread's previous version
// is the same afterwards on every path.
MgErr FlattenTDToOldTypeString(TDR const& td, UHandle typeString, bool strip);
