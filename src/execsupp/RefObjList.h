// The refnum objects of instrument sessions and user-defined refnum kinds:
// one object per resource name, which refnums of those kinds name. No object
// is kept yet.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

// Copies the name of the object the refnum names into *name (the whole name
// for size -1, else at most size bytes); without an object the handle is
// freed and *name cleared. 1 when either pointer is missing.
MgErr CopyRsrcObjNameToStr(MagicCookie_t const* refnum, LStrHandle* name, int32_t size);

// Enters CopyRsrcObjNameToStr in the descriptor services.
void InstallRefObjListServices();
