// Variants: a typed datum with named attributes. The variant itself (type,
// datum, attributes, flattening) is not built yet; this holds what the
// layers above it already keep: variants they own, copy and destroy.
#pragma once

#include "manager/report/MgErr.h"

class ZbVariant {
public:
    ZbVariant() = default;
    ZbVariant(ZbVariant const&) = default;
    ZbVariant& operator=(ZbVariant const&) = default;
};

extern "C" {

// Makes *dst hold a copy of src: nothing happens when src is already there or
// both are null; a null src destroys *dst and leaves null. 1 for a null dst,
// 2 when memory runs out (*dst keeps what it held).
MgErr ZbVariantCopy(ZbVariant const* src, ZbVariant** dst);
// Destroys the variant; null is accepted.
MgErr ZbVariantDestroy(ZbVariant* variant);

}  // extern "C"
