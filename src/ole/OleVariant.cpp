/*
 * Gives the type descriptors a set of stateless routines for variant data. In memory a datum takes
 * one pointer, in a flat image 16 bytes, and the two sizes must not be mixed up. Flattening and
 * unflattening share kOleVariantFlatSize, which keeps a reader in step with the fields after the
 * variant.
 */
#include "ole/OleVariant.h"

#include "manager/format/BinDataReader.h"
#include "manager/format/BinDataWriter.h"
#include "typedesc/core/descriptor/TDServices.h"

MgErr OleVariantInflateDefData(COleVariant**) {
    return mgNoErr;
}

int32_t OleVariantDeflateData(COleVariant**, int32_t) {
    return 0;
}

int32_t OleVariantShrinkData(COleVariant**) {
    return 0;
}

int32_t OleVariantIsDefault(COleVariant* const*) {
    return 0;
}

int32_t OleVariantDataSize() {
    return static_cast<int32_t>(sizeof(void*));
}

int32_t OleVariantFlatten(COleVariant* const*, BinDataWriter* writer) {
    static constexpr uint8_t kZeros[kOleVariantFlatSize] = {};
    // A null writer makes this a pure size query, which is how OleVariantFlatSize uses it; the
    // slot's content is not looked at.
    if (writer)
        writer->WriteBytes(kZeros, kOleVariantFlatSize);
    return kOleVariantFlatSize;
}

int32_t OleVariantFlatSize(COleVariant* const* slot) {
    return OleVariantFlatten(slot, nullptr);
}

MgErr UnFlattenOleVariant(BinDataReader* reader, COleVariant** slot) {
    if (!reader)
        return mgArgErr;
    reader->Skip(kOleVariantFlatSize);
    // The slot is cleared even when the skip failed, so it holds no stale pointer; a null slot
    // just passes over the bytes.
    if (slot)
        *slot = nullptr;
    return reader->GetError();
}

MgErr OleVariantCopy(void const*, void*) {
    return mgArgErr;
}

MgErr ConvertOleVariantData(void const*, TDR const&, void*, TDR const&, int32_t) {
    return mgNotSupported;
}

void InstallOleTDServices() {
    TDServices& services = GetTDServices();
    services.oleVariantInflateDefData = OleVariantInflateDefData;
    services.oleVariantDeflateData = OleVariantDeflateData;
    services.oleVariantShrinkData = OleVariantShrinkData;
    services.unflattenOleVariant = UnFlattenOleVariant;
    services.oleVariantCopy = OleVariantCopy;
    services.convertOleVariantData = ConvertOleVariantData;
    services.oleVariantFlatten = OleVariantFlatten;
}
