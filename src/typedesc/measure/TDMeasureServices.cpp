/*
 * Forwards calls from this family's descriptors to services installed in the table that
 * GetTDServices gives. Most wrappers go through Call, which takes a fallback for an empty hook: an
 * error for operations that report a status, zero or null for those that return a value. A few
 * have a fallback that must do some work, so they test their hook themselves.
 */
#include "typedesc/measure/TDMeasureServices.h"

#include <utility>

#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace measure {

namespace {

constexpr MgErr kNotSupported = mgNotSupported;
constexpr int32_t kNone = 0;

// The installed service kHook called with the arguments, or the fallback.
template <auto kHook, class R, class... A>
R Call(R fallback, A&&... args) {
    // The hook is looked up on every call, so a service installed later is used from the next call
    // on. R is deduced from the fallback as well as being the return type, so the fallback must
    // have the wrapper's exact type.
    auto const service = GetTDServices().*kHook;
    return service ? service(std::forward<A>(args)...) : fallback;
}

// Without the variant layer no variant exists: the slot holds null.
MgErr EmptySlot(ZbVariant** slot) {
    // A null slot is accepted and still counts as success.
    if (slot)
        *slot = nullptr;
    return mgNoErr;
}

}  // namespace

MgErr VariantCreate(ZbVariant** slot) {
    // Call cannot serve here, since its fallback is a ready value and this one has to write to the
    // slot.
    auto const service = GetTDServices().variantCreate;
    return service ? service(slot) : EmptySlot(slot);
}

MgErr VariantDestroy(ZbVariant* variant) {
    // Without the service this reports an error even for a null variant, unlike creating or
    // emptying one, which succeed.
    return Call<&TDServices::variantDestroy>(kNotSupported, variant);
}

MgErr VariantSetToEmpty(ZbVariant** slot) {
    auto const service = GetTDServices().variantSetToEmpty;
    return service ? service(slot) : EmptySlot(slot);
}

MgErr VariantCopy(ZbVariant const* src, ZbVariant** dst) {
    return Call<&TDServices::variantCopy>(kNotSupported, src, dst);
}

MgErr UnflattenVariant(BinDataReader* reader, ZbVariant** slot) {
    return Call<&TDServices::unflattenVariant>(kNotSupported, reader, slot);
}

MgErr GetVariantData(ZbVariant const* variant, void* dst, TDR const& type) {
    return Call<&TDServices::getVariantData>(kNotSupported, variant, dst, type);
}

int32_t VariantReleaseContents(ZbVariant* variant) {
    return Call<&TDServices::variantReleaseContents>(kNone, variant);
}

int32_t VariantByteSize(ZbVariant const* variant) {
    return Call<&TDServices::variantByteSize>(kNone, variant);
}

// The fallback 0 is also the answer for equal variants.
int32_t VariantCompare(ZbVariant const* a, ZbVariant const* b) {
    // Without the layer every slot is null.
    return Call<&TDServices::variantCompare>(kNone, a, b);
}

MDTBuiltIn* MeasureDataClass(int32_t flavor) {
    // The cast gives the fallback the pointer type; a bare nullptr would make R the type of
    // nullptr itself.
    return Call<&TDServices::measureDataClass>(static_cast<MDTBuiltIn*>(nullptr), flavor);
}

MgErr InflateDefMeasureData(MDTBuiltIn const* cls, void* data, int32_t mode, TDR const& carried) {
    return Call<&TDServices::inflateDefMeasureData>(kNotSupported, cls, data, mode, carried);
}

int32_t MeasureDataShape(MDTBuiltIn const* cls, ShapeType shape, TDR const& carried) {
    auto const service = GetTDServices().measureDataShape;
    if (service)
        return service(cls, shape, carried);
    // A handle holding nothing gives 0 here, whereas TDMeasureDataImp::DataShape answers 1 for a
    // missing cluster before it gets this far.
    TDImp const* const cluster = carried.GetTDImpPtr().get();
    return cluster ? cluster->DataShape(shape) : kNone;
}

MgErr CopyConvertMeasureData(void const* src, void* dst, int32_t srcFlavor, int32_t dstFlavor, int32_t mode,
                             TDR const& srcType, TDR const& dstType) {
    return Call<&TDServices::copyConvertMeasureData>(kNotSupported, src, dst, srcFlavor, dstFlavor, mode, srcType,
                                                     dstType);
}

MgErr CopyConvertDynamicData(void const* src, void* dst, int32_t srcKind, int32_t dstKind, int32_t mode,
                             TDR const& srcType, TDR const& dstType) {
    // The hook's name differs from the wrapper's: it is convertDynamicData.
    return Call<&TDServices::convertDynamicData>(kNotSupported, src, dst, srcKind, dstKind, mode, srcType, dstType);
}

MgErr OleVariantInflateDefData(COleVariant** slot) {
    // Unlike VariantCreate, a missing service leaves the slot untouched and returns an error.
    return Call<&TDServices::oleVariantInflateDefData>(kNotSupported, slot);
}

int32_t OleVariantDeflateData(COleVariant** slot, int32_t flag) {
    // A 0 from this wrapper or the shrinking one below can also mean that no service is installed,
    // so it does not prove that any work was done.
    return Call<&TDServices::oleVariantDeflateData>(kNone, slot, flag);
}

int32_t OleVariantShrinkData(COleVariant** slot) {
    return Call<&TDServices::oleVariantShrinkData>(kNone, slot);
}

MgErr UnflattenOleVariant(BinDataReader* reader, COleVariant** slot) {
    return Call<&TDServices::unflattenOleVariant>(kNotSupported, reader, slot);
}

MgErr OleVariantCopy(void const* src, void* dst) {
    return Call<&TDServices::oleVariantCopy>(kNotSupported, src, dst);
}

MgErr ConvertOleVariantData(void const* src, TDR const& srcType, void* dst, TDR const& dstType, int32_t flag) {
    return Call<&TDServices::convertOleVariantData>(kNotSupported, src, srcType, dst, dstType, flag);
}

}  // namespace measure
