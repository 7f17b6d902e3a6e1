#include "typedesc/scalar/TDVoidImp.h"

#include "typedesc/scalar/TDOtherReport.h"

MgErr TDVoidImp::CopyDataConvertCore(TDImp const* dst, void const*, void*, int32_t) const {
    if (dst->IsVoid())
        return mgNoErr;
    ReportTDOther("CopyDataConvert:  cannot convert void type to non void type", __LINE__, kDWarn);
    return mgArgErr;
}
