// The refnum objects of instrument sessions and user-defined refnum kinds:
// one object per resource name in the list of its family (VISA and IVI
// sessions; user-defined kinds), which refnums of those kinds name. Until
// the objects are built an object is just its name and refnum.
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

// Stores in *refnum the refnum of the object of the name in the list of the
// refnum type's family, making the object when there is none: each look-up
// of an unknown name creates one, so names read from outside data grow the
// list. A null or empty name stores 0. 0; 1 for a type of another family, 2
// without memory, *refnum then unchanged.
MgErr RefObjFindByName(LStrHandle name, void* refnum, TDR const& type, ZBContext* context);

// Enters the name copy, the look-up by name and the registration of a
// user-defined session for a converted value (both in the context
// gUnknownZBContext designates) in the descriptor services, and the names
// of refnum objects in the flattening of refnum tags.
void InstallRefObjListServices();
