#include "data/DataTDServices.h"

#include "data/MDTBuiltIn.h"
#include "data/ZbVariant.h"
#include "typedesc/core/TDServices.h"

namespace {

MgErr InflateDefMeasureDataOf(MDTBuiltIn const* cls, void* data, int32_t mode, TDR const& carried) {
    return cls ? cls->InflateDefMeasureData(static_cast<unsigned char*>(data), mode, carried) : mgArgErr;
}

int32_t DataShapeOf(MDTBuiltIn const* cls, ShapeType shape) {
    return cls ? cls->DataShape(shape) : 0;
}

}  // namespace

void InstallDataTDServices() {
    TDServices& services = GetTDServices();
    services.variantCreate = ZbVariantCreate;
    services.variantDestroy = ZbVariantDestroy;
    services.variantSetToEmpty = ZbVariantSetToEmpty;
    services.variantCopy = ZbVariantCopy;
    services.unflattenVariant = UnFlattenZbVariant;
    services.getVariantData = GetZbVariantData;
    services.variantReleaseContents = ZbVariantReleaseContents;
    services.variantByteSize = ZbVariantByteSize;
    services.measureDataClass = MDTClassFromFlavor;
    services.inflateDefMeasureData = InflateDefMeasureDataOf;
    services.measureDataShape = DataShapeOf;
    services.copyConvertMeasureData = CopyConvertMeasureData;
    services.convertDynamicData = CopyConvertDynamicData;
}
