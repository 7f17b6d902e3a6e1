// The refnum objects of instrument sessions and user-defined refnum kinds:
// one object per resource name, which refnums of those kinds name. No object
// is kept yet: a name finds none.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"
#include "typedesc/core/TDHandles.h"

class ZBContext;

// Copies the name of the object the refnum names into *name (the whole name
// for size -1, else at most size bytes); without an object the handle is
// freed and *name cleared. 1 when either pointer is missing.
MgErr CopyRsrcObjNameToStr(MagicCookie_t const* refnum, LStrHandle* name, int32_t size);

// Stores in *refnum the refnum of the object registered for the name and the
// refnum type in the context. A null or empty name stores 0 and returns 0;
// any other name finds nothing here: 53, *refnum unchanged.
MgErr RefObjFindByName(LStrHandle name, void* refnum, TDR const& type, ZBContext* context);

// Enters the name copy and the look-up by name (in the context
// gUnknownZBContext designates) in the descriptor services.
void InstallRefObjListServices();
