// The handlers of the application properties (selectors 0 to 161): one get
// or set of one property of the application object, after the attribute
// vector's descriptor checks.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class AppRefCore;

enum : MgErr {
    kAppPropNotAvailableErr = 1043,
    kAppPropBadSelectorErr = 1028,
    kAppPropReadOnlyErr = 1029,
    kAppPropNoObjectErr = 20
};

inline constexpr uint32_t kAppLastGetSelector = 161;
inline constexpr uint32_t kAppLastSetSelector = 160;

// Datum forms: Boolean a byte; int32, uint16 native words; a string an
// LStrHandle slot; a path a Path_t** slot; a string array an LStrArrayHandle
// slot; a path array a PathArrayHandle slot; a reference a 32-bit cookie, an
// array of them a handle of an int32 count and the cookies.
MgErr AppGetAttribute(AppRefCore* app, uint32_t selector, void* data, unsigned char* errText);
MgErr AppSetAttribute(AppRefCore* app, uint32_t selector, void* data, unsigned char* errText);
