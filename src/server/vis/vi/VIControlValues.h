// The control-value methods of a VI reference (1009 SetCtrlVal, 1010
// GetCtrlVal, 1051 SetCtrlValVariant, 1052 GetCtrlValVariant, 1020
// GetAllControlVals, 1053 GetAllCtrlValVariant): the front-panel data
// objects of the reference's data space are searched in order for the one
// whose label (the name of its value's type) is the name given.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ZbVariant;
struct VIRef;
struct ZBObjParamRec;

// The setting that makes SetCtrlVal check the type it is given.
inline constexpr int32_t kCtrlValTypeCheckToken = 252;

// errText, when given, is a Pascal-string buffer of 256 bytes.
MgErr VIControlValueMethod(VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params, unsigned char* errText);
// The rules of 1052 through a cookie; 1 when it does not resolve.
MgErr GetCtrlValByVIRef(VIReference_t ref, LStrHandle name, ZbVariant* out, unsigned char* errText);
