#include "data/ZbVariant.h"

#include <new>
#include <utility>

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
