/*
 * Gives the scalar descriptors two reporting helpers that share one module tag; callers pass their
 * own line so the report points at them.
 */
#include "typedesc/scalar/TDOtherReport.h"

#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TDDataOps.h"

static const char _rcsid_[] = "";

MgErr RefuseConversion(TDImp const* dst, TDImp const* src, int line) {
    return ReportRefusedConversion(kTDOtherModule, line, dst, src);
}

void ReportTDOther(char const* text, int line, int32_t level) {
    DebugStream(kTDOtherModule, line, _rcsid_, static_cast<_DebugOutputLevel>(level)) << text;
}
