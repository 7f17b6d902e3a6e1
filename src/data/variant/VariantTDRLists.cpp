#include "data/variant/VariantTDRLists.h"

#include <utility>

#include "data/core/LStrBytes.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace {

void Release(ZbVariant*& element) {
    ZbVariantDestroy(std::exchange(element, nullptr));
}

void Release(LStr**& element) {
    DSDisposeHandle(reinterpret_cast<UHandle>(std::exchange(element, nullptr)));
}

template <class T>
void ReleaseFrom(ZbArrayHandle<T>* list, int32_t first) {
    if (!list)
        return;
    for (int32_t i = first, n = list->Count(); i < n; ++i) {
        if (*list->At(i))
            Release(*list->At(i));
    }
}

template <class T>
MgErr ResizeReleasingTail(ZbArrayHandle<T>* list, uint32_t n) {
    if (n < static_cast<uint32_t>(list->Count()))
        ReleaseFrom(list, static_cast<int32_t>(n));
    return list->Resize(n);
}

}  // namespace

TDR VariantTDRBuiltInTD(int32_t entry) {
    auto const builtIn = GetTDServices().builtInTD;
    return builtIn ? builtIn(entry) : TDR();
}

TDR TypeOfTypeVariant(ZbVariant const* variant) {
    if (variant && !variant->GetType().IsEmpty())
        return variant->GetType();
    return VariantTDRBuiltInTD(0);
}

MgErr ReportTypeIntoVariant(TDR const& td, ZbVariant** out) {
    return td.IsEmpty() ? bogusError : SetZbVariantData(nullptr, td, out);
}

MgErr ReportVoidIntoVariant(ZbVariant** out) {
    return ReportTypeIntoVariant(VariantTDRBuiltInTD(0), out);
}

MgErr PrepareListVariable(UHandle* var) {
    if (!var)
        return mgArgErr;
    if (!*var && !(*var = DSNewHClr(sizeof(int32_t))))
        return mFullErr;
    return mgNoErr;
}

void DisposeZbVariantPtrs(ZbArrayHandle<ZbVariant*>* list) {
    ReleaseFrom(list, 0);
}

void DisposeLStrHandles(ZbArrayHandle<LStr**>* list) {
    ReleaseFrom(list, 0);
}

MgErr ResizeReleasing(ZbArrayHandle<ZbVariant*>* list, uint32_t n) {
    return ResizeReleasingTail(list, n);
}

MgErr ResizeReleasing(ZbArrayHandle<LStr**>* list, uint32_t n) {
    return ResizeReleasingTail(list, n);
}

bool LStrHandleText(LStrHandle h, unsigned char const** text, int32_t* length) {
    LStrBytes const bytes = LStrBytesWithin(h);
    *text = bytes.length > 0 ? bytes.bytes : nullptr;
    *length = bytes.length > 0 ? bytes.length : 0;
    return bytes.length >= 0;
}
