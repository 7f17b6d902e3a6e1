// The refusals the scalar descriptors report, under one source tag.
#pragma once

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TD.h"

inline constexpr char kTDOtherModule[] = "typedesc/TDOther";

// Reports "CopyDataConvert tcDst=0x<dst's code>, tcSrc=0x<src's code>" and
// answers 1: a conversion the source's kind refuses, the destination untouched.
MgErr RefuseConversion(TDImp const* dst, TDImp const* src, int line);

// Reports the text at the level with the line of the refusing operation.
void ReportTDOther(char const* text, int line, int32_t level);
