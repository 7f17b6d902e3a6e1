// Variants: a typed datum with named attributes. The variant itself (type,
// datum, attributes, flattening) is not built yet; this holds what the
// layers above it already keep and what the variant descriptor calls:
// variants made, emptied, copied and destroyed, and stand-ins of reading,
// giving the datum, releasing and sizing for a variant that holds nothing.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class BinDataReader;
class TDR;

class ZbVariant {
public:
    ZbVariant() = default;
    ZbVariant(ZbVariant const&) = default;
    ZbVariant& operator=(ZbVariant const&) = default;
};

extern "C" {

// Stores the empty variant, null, in the slot; 0. It makes no variant.
MgErr ZbVariantCreate(ZbVariant** slot);
// Makes *dst hold a copy of src: nothing happens when src is already there or
// both are null; a null src destroys *dst and leaves null. 1 for a null dst,
// 2 when memory runs out (*dst keeps what it held).
MgErr ZbVariantCopy(ZbVariant const* src, ZbVariant** dst);
// Destroys the variant; null is accepted.
MgErr ZbVariantDestroy(ZbVariant* variant);
// Destroys the variant the slot holds and leaves null; 0 (a null slot
// pointer too).
MgErr ZbVariantSetToEmpty(ZbVariant** slot);
// What releasing the variant's datum and attributes gives back: 28 for a
// variant, which holds nothing more here; 0 for null.
int32_t ZbVariantReleaseContents(ZbVariant* variant);
// The bytes of the flattened variant: 28 for a variant here, 0 for null.
int32_t ZbVariantByteSize(ZbVariant const* variant);

}  // extern "C"

// Reads one flattened variant into the slot. The flattened form is not
// read yet: 53, nothing consumed, the slot as it was.
MgErr UnFlattenZbVariant(BinDataReader* reader, ZbVariant** slot);
// Copies or converts the variant's datum (a null variant is the empty one)
// into dst of the type. A variant holds no datum here: 0 into void, into a
// variant the empty one (a variant held is destroyed), else 91 with a
// non-null dst reset to the type's default.
MgErr GetZbVariantData(ZbVariant const* variant, void* dst, TDR const& type);
