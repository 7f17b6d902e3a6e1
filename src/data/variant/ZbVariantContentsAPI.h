// The exported functions that create variants on demand and move a datum
// of a given type in and out of them.
#pragma once

#include <cstdint>

#include "data/variant/ZbVariant.h"

// Destroys an empty variant (no type or void, no attributes) and leaves the
// handle null.
void NormaliseEmptyZbVariant(ZbVariant** slot);
// The read of ZbVariantGetContents; swap nonzero exchanges the bytes with
// a non-null variant (a null one is read as empty, without swap).
MgErr ReadZbVariantContents(ZbVariant const* variant, void* dst, TDR const* type, int32_t swap);

extern "C" {

// Creates the variant when the handle holds null: 1 for a null handle, 2
// when memory runs out.
MgErr ZbVariantAllocateIfNeeded(ZbVariant** slot);
// The variant's type; the void descriptor for null or an untyped variant.
TDR const* ZbVariantGetType(ZbVariant const* variant);
void const* ZbVariantGetDataPtr(ZbVariant const* variant);
// No text form here: 53 for a non-zero size, nothing written.
MgErr ZbVariantGetContentsAsText(ZbVariant const* variant, void* text, int32_t size);
// A null type means the variant's own; the destination is reset to its
// default value on failure.
MgErr ZbVariantGetContents(ZbVariant const* variant, void* dst, TDR const* type);
// Creates on demand and stores a copy (swap: exchanges the bytes); an empty
// result leaves the handle null. A null type means the current one.
MgErr ZbVariantSetContents(ZbVariant** slot, void* data, TDR const* type);
MgErr ZbVariantSwapContents(ZbVariant** slot, void* data, TDR const* type);
// Typed stores keeping the attributes; 1 for a missing or inconsistent variant.
MgErr ZbVariantSetUI32(ZbVariant* variant, uint32_t value);
MgErr ZbVariantSetDBL(ZbVariant* variant, double value);
MgErr ZbVariantSetBool(ZbVariant* variant, int32_t value);

// The handle's variant (which must exist) holds a copy of src: 1 for a
// missing or inconsistent one.
MgErr ZbVariantSetVariant(ZbVariant** slot, ZbVariant* src);
// The nested variant of a variant of the variant type, not copied, and 0;
// else null and 1.
MgErr ZbVariantGetDataPtrAsZbVariant(ZbVariant* variant, ZbVariant** nested);
// Creates on demand a variant holding a variant that holds the UInt32 0.
MgErr ZbVariantCreateZbVariantInVariant(ZbVariant** slot);

}  // extern "C"
