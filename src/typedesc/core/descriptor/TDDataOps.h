// The base data operations of descriptors and the conversion entry through
// which every typed conversion of a datum passes.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class TDImp;
class ZBContext;

// 1 while a conversion made for a probe (option 4) runs on this thread.
extern thread_local int32_t lCopyingForProbe;
// The context of the source of that conversion, set with it.
extern thread_local ZBContext* gCopyDataConvertSourceContextForProbe;

// A type code whose low byte is 1 to 30: a numeric scalar, with or without
// an enumeration or units.
bool IsNumericTypeCode(int32_t code);
// A type code whose low byte is 1 to 30 and whose numeric class is not complex.
bool IsRealNumericTypeCode(int32_t code);

// Converts a datum of type src into dynamic measurement data (a real numeric
// src) or into a user-defined refnum (an Int32 or plain UInt32 src) through
// the services of those layers, the result in *err; false, with nothing
// done, when dst is neither or src cannot go into it.
bool ConvertIntoForeignData(TDImp const* src, TDImp const* dst, void const* srcData, void* dstData, int32_t options,
                            MgErr* err);

// Reports "CopyDataConvert tcDst=0x<dst's code>, tcSrc=0x<src's code>" at
// level 3 under the module's tag and answers 1: a conversion the source's
// kind refuses, the destination untouched.
MgErr ReportRefusedConversion(char const* module, int line, TDImp const* dst, TDImp const* src);

// Converts the datum of type src at srcData into the datum of type dst at
// dstData: into a variant through the variant layer when dst is a variant
// and src is not, else src's CopyDataConvertCore.
MgErr CopyDataConvertImp(TDImp const* src, TDImp const* dst, void const* srcData, void* dstData, int32_t options);
