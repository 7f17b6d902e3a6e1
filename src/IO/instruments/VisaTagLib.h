// The VISA calls of the I/O name lists: the resource searches and attributes
// of the resource-manager session kept for them, through the VISA library
// bound by name on first use. The library ("visa32" with this host's
// extension) loads only from the driver folders.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

using ViStatus = int32_t;
using ViSession = uint32_t;
using ViAttr = uint32_t;
using ViAttrState = uintptr_t;

// The engine's own answer when the bound library lacks the function.
inline constexpr ViStatus kVisaFunctionNotBound = 15;
// The library file is absent or cannot be loaded.
inline constexpr ViStatus kVisaLibraryNotFound = static_cast<ViStatus>(0xBFFF009E);
// The attribute that asks the lists for a new search.
inline constexpr ViAttr kVisaTagRefreshAttr = 0x3FFF018F;
inline constexpr int32_t kVisaDescSize = 256;

// The resource-manager session of the tag lists, opened on first use; a
// negative status when VISA fails (*session then 0).
ViStatus VisaTagOpenDefaultRM(ViSession* session);
ViStatus VisaTagFindRsrc(ViSession session, char const* pattern, ViSession* findList, uint32_t* count, char* desc);
ViStatus VisaTagFindNext(ViSession findList, char* desc);
ViStatus VisaTagClose(ViSession object);
// A negative status when reading the refresh attribute stores 0 into the
// 16-bit value and answers 0.
ViStatus VisaTagGetAttribute(ViSession object, ViAttr attr, void* value);
ViStatus VisaTagSetAttribute(ViSession object, ViAttr attr, ViAttrState value);

// Closes the tag lists' session and unloads the library, so that the next
// call binds it again.
void VisaTagUnbind();
