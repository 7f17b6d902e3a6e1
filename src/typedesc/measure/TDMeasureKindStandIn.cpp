#include "typedesc/measure/TDMeasureKindStandIn.h"

#include <new>

TDImpPtr TDMeasureKindStandInImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDMeasureKindStandInImp(static_cast<int16_t>(GetFlavor())));
}

MgErr TDMeasureKindStandInImp::GetFlatSizeForSaving(int32_t*, TDDataWriter*, int32_t*) const {
    return mgNotSupported;
}
