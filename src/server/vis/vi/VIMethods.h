// The handler of the VI methods (selectors 1000 to 1105): record 0 of params
// is the return value, record i parameter i; a record without data keeps
// its default.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class MethAsyncRef;
class PropMethOptions;
struct VIRef;
struct VIRefMethPB;
struct ZBObjParamRec;

enum : MgErr { kVIMethBadSelectorErr = 1036 };

// errText, when given, is a Pascal-string buffer of 256 bytes.
MgErr VIDoMethod(VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                 unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb);
