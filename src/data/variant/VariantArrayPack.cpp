// Packing variants into an array of their common type.
#include "data/variant/VariantArrayPack.h"

#include <cstring>

#include "data/core/DataBuiltInTDs.h"
#include "data/core/DataSources.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

TDR TypeOf(ZbVariant const& variant) {
    return variant.GetType().IsEmpty() ? DataBuiltInTD(kBuiltInVoid) : variant.GetType();
}

// Grows or allocates the handle to size bytes, the new bytes zeroed.
MgErr SizeHandle(unsigned char*** array, int32_t size) {
    auto* const slot = reinterpret_cast<UHandle*>(array);
    if (!*slot)
        return (*slot = DSNewHClr(static_cast<uint32_t>(size))) ? mgNoErr : mFullErr;
    int32_t const old = DSGetHandleSize(*slot);
    if (DSSetHandleSize(*slot, static_cast<uint32_t>(size)))
        return mFullErr;
    if (size > old)
        std::memset(**slot + old, 0, static_cast<size_t>(size - old));
    return mgNoErr;
}

}  // namespace

extern "C" MgErr VariantArrayToGArray(ZbVariant* variants, int32_t count, unsigned char*** array) {
    if (count <= 0)
        return mgNoErr;
    if (!variants)
        return mgArgErr;
    if (!array) {
        DebugStream(kZbVariantSource, __LINE__, _rcsid_, kDWarnInternal) << "no array";
        return mgArgErr;
    }
    TDR const type = TypeOf(variants[0]);
    for (int32_t i = 1; i < count; ++i)
        if (type.CmpTD(TypeOf(variants[i]), 0) != 0)
            return kVariantTypeMismatchErr;
    int32_t const size = type.DataSizeCore(0);
    int32_t const first = type.AlignDatumCore(static_cast<int32_t>(sizeof(int32_t)), 0);
    int64_t const total = first + static_cast<int64_t>(count) * size;
    if (total > INT32_MAX)
        return mFullErr;
    if (MgErr const err = SizeHandle(array, static_cast<int32_t>(total)))
        return err;
    std::memcpy(**array, &count, sizeof count);
    for (int32_t i = 0; i < count && size > 0; ++i) {
        void const* const datum = variants[i].GetData();
        if (!datum)
            continue;
        if (MgErr const err = type.CopyData(datum, **array + first + i * size, nullptr, 0))
            return err;
    }
    return mgNoErr;
}
