/*
 * Checks the arguments of a variant array resize, then delegates it with ZbVariantDestroy as
 * element destructor; a count of 0 is accepted.
 */
#include "data/variant/ZbVariantArrayResize.h"

#include "data/core/PointerArrayHandle.h"

namespace {

void DestroyElement(ZbVariant* variant) {
    ZbVariantDestroy(variant);
}

}  // namespace

extern "C" MgErr ResizeZbVariantArray(ZbVariant*** array, int count) {
    if (!array || count < 0)
        return mgArgErr;
    return ResizePointerArray<ZbVariant*>(reinterpret_cast<UHandle*>(array), count, DestroyElement);
}
