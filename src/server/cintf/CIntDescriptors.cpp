#include "server/cintf/CIntDescriptors.h"

#include "data/core/DataSize.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/flat/FlatTD.h"

TDIter CIntFlatBounds(void const* p) {
    return FlatTDWhole(FlatTDOwnBounds(static_cast<uint8_t const*>(p)));
}

TDIter CIntStrippedFlat(void const* p) {
    return SkipTypedefWrappers(CIntFlatBounds(p));
}

TDR CIntFlatTD(void const* p, uint32_t version) {
    TDIter const flat = CIntFlatBounds(p);
    return flat ? TDRFromFlatTD(flat, 0, version ? version : kFlatTDCurrentVersion) : TDR();
}

TDR CIntLiveTD(void const* p) {
    return TDR(TDImpPtr(static_cast<TDImp*>(const_cast<void*>(p))), 1);
}

void* CIntLiveAddress(TDR const& td) {
    return td.GetTDImpPtr().get();
}
