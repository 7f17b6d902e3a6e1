#include "ole/OleVariant.h"

#include "typedesc/core/TDServices.h"

MgErr OleVariantInflateDefData(COleVariant**) {
    return mgNoErr;
}

int32_t OleVariantDeflateData(COleVariant**, int32_t) {
    return 0;
}

int32_t OleVariantShrinkData(COleVariant**) {
    return 0;
}

MgErr UnFlattenOleVariant(BinDataReader*, COleVariant**) {
    return mFullErr;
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
}
