#include "data/core/BasicNumericCopy.h"

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"

MgErr CopyBasicNumeric(TDR const& td, void const* src, void* dst) {
    if (!td.IsBasicNumeric() || !src || !dst)
        return mgArgErr;
    MoveBlock(src, dst, static_cast<uint32_t>(GetNumSize(td.GetTypeCode())));
    return mgNoErr;
}

MgErr ConvertBasicNumeric(TDR const& a, void const* dataA, TDR const& b, void* dataB) {
    if (!a.IsBasicNumeric() || !b.IsBasicNumeric() || !dataA || !dataB)
        return mgArgErr;
    ConvertNum(a.GetTypeCode(), dataA, b.GetTypeCode(), dataB);
    return mgNoErr;
}
