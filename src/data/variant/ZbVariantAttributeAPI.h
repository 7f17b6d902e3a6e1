// The exported functions that set, read and delete a variant's named
// attributes, the value's type taken from a data-space type map.
#pragma once

#include <cstdint>

#include "data/variant/ZbVariant.h"

class DSTM;
// An int32 count followed by that many string handles, respectively variant
// pointers, each at its type's alignment.
struct ZbVariantAttrNameArrRec;
struct ZbVariantAttrValueArrRec;

extern "C" {

// Creates on demand and stores a copy of data as the attribute; the type is
// entry `index` of the map, or the variant type for a null map (data then
// holds a variant pointer). *replaced, when given, gets 1 if one existed.
MgErr ZbVariantSetAttribute(ZbVariant** slot, LStr** name, void* data, DSTM const* map, int index,
                            unsigned char* replaced);
// Reads the attribute into dst, or only tests that it exists for a null dst:
// 90 for a null variant or a missing attribute. *found gets 1 on success.
MgErr ZbVariantGetAttribute(ZbVariant** slot, LStr** name, void* dst, DSTM const* map, int index,
                            unsigned char* found);
// Deletes the named attribute, or all of them for a null or empty name; an
// emptied variant is destroyed and the handle left null. 90 for a null
// variant. *done gets 1 on success.
MgErr ZbVariantAttributeDestroy(ZbVariant** slot, LStr** name, unsigned char* done);

// Fills the given arrays with copies of the names and values (empty values
// left null); a null variant empties them, freeing what they held.
MgErr ZbVariantGetAllAttributes(ZbVariant* variant, ZbVariantAttrNameArrRec*** names,
                                ZbVariantAttrValueArrRec*** values);

// The same with a Pascal-string name and a String or UInt32 value: 1 for a
// null handle or name or an inconsistent variant; the variant is created on
// demand.
MgErr ZbVariantPStrSetStringAttr(ZbVariant** slot, unsigned char const* name, LStr** value);
MgErr ZbVariantPStrSetUI32Attr(ZbVariant** slot, unsigned char const* name, uint32_t value);
MgErr ZbVariantPStrGetStringAttr(ZbVariant** slot, unsigned char const* name, LStr*** value);
MgErr ZbVariantPStrGetUI32Attr(ZbVariant** slot, unsigned char const* name, uint32_t* value);

}  // extern "C"
