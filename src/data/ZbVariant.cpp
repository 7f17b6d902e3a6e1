#include "data/ZbVariant.h"

#include <new>
#include <utility>

#include "typedesc/core/TDHandles.h"

namespace {

// The bytes a variant reports beyond its datum, type and attributes.
constexpr int32_t kVariantOverhead = 28;
constexpr MgErr kVariantDataMismatch = 91;

}  // namespace

extern "C" MgErr ZbVariantCreate(ZbVariant** slot) {
    if (slot)
        *slot = nullptr;
    return mgNoErr;
}

extern "C" MgErr ZbVariantCopy(ZbVariant const* src, ZbVariant** dst) {
    if (!dst)
        return mgArgErr;
    if (src == *dst)
        return mgNoErr;
    if (!src)
        return ZbVariantDestroy(std::exchange(*dst, nullptr));
    ZbVariant* copy = new (std::nothrow) ZbVariant(*src);
    if (!copy)
        return mFullErr;
    ZbVariantDestroy(*dst);
    *dst = copy;
    return mgNoErr;
}

extern "C" MgErr ZbVariantDestroy(ZbVariant* variant) {
    delete variant;
    return mgNoErr;
}

extern "C" MgErr ZbVariantSetToEmpty(ZbVariant** slot) {
    if (slot)
        ZbVariantDestroy(std::exchange(*slot, nullptr));
    return mgNoErr;
}

extern "C" int32_t ZbVariantReleaseContents(ZbVariant* variant) {
    return variant ? kVariantOverhead : 0;
}

extern "C" int32_t ZbVariantByteSize(ZbVariant const* variant) {
    return variant ? kVariantOverhead : 0;
}

MgErr UnFlattenZbVariant(BinDataReader*, ZbVariant**) {
    return mgNotSupported;
}

MgErr GetZbVariantData(ZbVariant const*, void* dst, TDR const& type) {
    if (type.IsVoid())
        return mgNoErr;
    if (type.IsZbVariant())
        return ZbVariantSetToEmpty(static_cast<ZbVariant**>(dst));
    if (dst)
        type.ResetToDefaultData(dst);
    return kVariantDataMismatch;
}
