// Refnum objects registered by resource name. The lists of refnum objects
// are not kept yet: a name finds no object.
#pragma once

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/TDHandles.h"

class ZBContext;

// Stores in *refnum the refnum of the object registered for the name and the
// refnum type in the context. A null or empty name stores 0 and returns 0;
// any other name finds nothing here: 53, *refnum unchanged.
MgErr RefObjFindByName(LStrHandle name, void* refnum, TDR const& type, ZBContext* context);

// Installs the look-up by name in the descriptors' services, in the context
// gUnknownZBContext designates.
void InstallRefObjTDServices();
