#include "typedesc/scalar/TDOtherReport.h"

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

MgErr RefuseConversion(TDImp const* dst, TDImp const* src, int line) {
    DebugStream(kTDOtherModule, line, _rcsid_, kDWarn)
        << "CopyDataConvert tcDst=0x" << DbgFmtNum(static_cast<long>(dst->GetTypeCode()), "%lx") << ", tcSrc=0x"
        << DbgFmtNum(src->GetTypeCode(), "%x");
    return mgArgErr;
}

void ReportTDOther(char const* text, int line, int32_t level) {
    DebugStream(kTDOtherModule, line, _rcsid_, static_cast<_DebugOutputLevel>(level)) << text;
}
