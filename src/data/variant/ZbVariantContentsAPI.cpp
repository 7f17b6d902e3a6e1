// Creation on demand, the empty normalisation and the datum transfers of the
// variant's exported functions.
#include "data/variant/ZbVariantContentsAPI.h"

#include <utility>

#include "data/core/DataBuiltInTDs.h"

namespace {

MgErr StoreContents(ZbVariant** slot, void* data, TDR const* type, int32_t swap) {
    if (MgErr const err = ZbVariantAllocateIfNeeded(slot))
        return err;
    // Copied by value, because without a given type it comes from the variant whose contents, and
    // so possibly whose type, the next call replaces.
    TDR const td = type ? *type : (*slot)->GetType();
    MgErr const err = (*slot)->SetContents(data, td, 0, 0, swap);
    // Also done after a failure, so a variant created just for this call does not stay behind
    // empty.
    NormaliseEmptyZbVariant(slot);
    return err;
}

MgErr StoreTyped(ZbVariant* variant, void const* value, DataBuiltInEntry entry) {
    if (!variant || !variant->CheckSanity(0))
        return mgArgErr;
    return variant->SetContents(value, DataBuiltInTD(entry), 1, 1, 0);
}

}  // namespace

void NormaliseEmptyZbVariant(ZbVariant** slot) {
    // The handle is nulled before the variant is destroyed, so it never points at a destroyed one.
    if (slot && *slot && (*slot)->IsEmpty())
        ZbVariantDestroy(std::exchange(*slot, nullptr));
}

extern "C" MgErr ZbVariantAllocateIfNeeded(ZbVariant** slot) {
    if (!slot)
        return mgArgErr;
    if (!*slot && !(*slot = NewZbVariant()))
        return mFullErr;
    return mgNoErr;
}

extern "C" TDR const* ZbVariantGetType(ZbVariant const* variant) {
    // Never gives null. For a typed variant the address is that of its own descriptor, so it must
    // not be used after the variant is gone.
    return variant && !variant->GetType().IsEmpty() ? &variant->GetType() : DataBuiltInTDSlot(kBuiltInVoid);
}

extern "C" void const* ZbVariantGetDataPtr(ZbVariant const* variant) {
    return variant ? variant->GetData() : nullptr;
}

extern "C" MgErr ZbVariantGetContentsAsText(ZbVariant const*, void*, int32_t size) {
    return size ? mgNotSupported : mgNoErr;
}

MgErr ReadZbVariantContents(ZbVariant const* variant, void* dst, TDR const* type, int32_t swap) {
    ZbVariant const empty;
    ZbVariant const& src = variant ? *variant : empty;
    TDR const td = type ? *type : *ZbVariantGetType(&src);
    // Swapping is dropped for a null variant: the caller's bytes would otherwise move into the
    // local one and be lost with it at the return.
    MgErr const err = src.GetContents(dst, td, 0, variant ? swap : 0);
    // The reset keeps a failed read from leaving dst half written.
    if (err && dst)
        td.ResetToDefaultData(dst);
    // A variant-typed result that came out empty is handed over as a null handle, the form the
    // other functions use for an empty variant.
    if (!err && dst && td.IsZbVariant())
        NormaliseEmptyZbVariant(static_cast<ZbVariant**>(dst));
    return err;
}

extern "C" MgErr ZbVariantGetContents(ZbVariant const* variant, void* dst, TDR const* type) {
    return ReadZbVariantContents(variant, dst, type, 0);
}

extern "C" MgErr ZbVariantSetContents(ZbVariant** slot, void* data, TDR const* type) {
    return StoreContents(slot, data, type, 0);
}

extern "C" MgErr ZbVariantSwapContents(ZbVariant** slot, void* data, TDR const* type) {
    return StoreContents(slot, data, type, 1);
}

extern "C" MgErr ZbVariantSetUI32(ZbVariant* variant, uint32_t value) {
    return StoreTyped(variant, &value, kBuiltInUInt32);
}

extern "C" MgErr ZbVariantSetDBL(ZbVariant* variant, double value) {
    return StoreTyped(variant, &value, kBuiltInFloat64);
}

extern "C" MgErr ZbVariantSetBool(ZbVariant* variant, int32_t value) {
    // The value is reduced to one byte of 0 or 1 before its address is taken. 256 therefore stores
    // 1, although its low byte is 0.
    uint8_t const flag = value ? 1 : 0;
    return StoreTyped(variant, &flag, kBuiltInBoolean);
}

extern "C" MgErr ZbVariantSetVariant(ZbVariant** slot, ZbVariant* src) {
    if (!src || !src->CheckSanity(0) || !slot || !*slot)
        return mgArgErr;
    // The datum of the variant type is a variant pointer, hence the address of src. The target is
    // not created on demand, unlike in ZbVariantSetContents.
    return (*slot)->SetContents(&src, DataBuiltInTD(kBuiltInVariant), 0, 1, 0);
}

extern "C" MgErr ZbVariantGetDataPtrAsZbVariant(ZbVariant* variant, ZbVariant** nested) {
    bool const holds = variant && variant->CheckSanity(0) && variant->GetType().IsZbVariant() && variant->GetData();
    // Written in both cases, so after an error the caller holds null and not an old pointer. The
    // nested variant still belongs to the outer one and must not be destroyed by the caller.
    if (nested)
        *nested = holds ? *static_cast<ZbVariant* const*>(variant->GetData()) : nullptr;
    return holds && nested ? mgNoErr : mgArgErr;
}

extern "C" MgErr ZbVariantCreateZbVariantInVariant(ZbVariant** slot) {
    if (MgErr const err = ZbVariantAllocateIfNeeded(slot))
        return err;
    ZbVariantPtr inner(NewZbVariant());
    if (!inner)
        return mFullErr;
    if (MgErr const err = ZbVariantSetUI32(inner.get(), 0))
        return err;
    // Storing without a swap copies the nested variant, so inner keeps its own and frees it on
    // return.
    ZbVariant* const raw = inner.get();
    return (*slot)->SetContents(&raw, DataBuiltInTD(kBuiltInVariant), 0, 0, 0);
}
