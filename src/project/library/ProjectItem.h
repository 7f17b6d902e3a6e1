// Reading one typed property of a project item into a variant, and the
// project's answer before a VI runs.
#pragma once

#include "manager/report/MgErr.h"
#include "project/document/ProjectInterfaces.h"
#include "project/document/ProjectStringHell.h"

class VirtualInstrument;
class ZBContext;
class ZbVariant;

// The item's property bag (the caller releases it): 0, or 1 for any failure.
MgErr GetPropBagHelper(IzbProjectDataItem* item, IzbProjectPropertyBag** bag);

// The property named by key into a new variant in *value. A missing key is
// no error: 0 with both flags 0 and an empty *value. Otherwise both flags
// are 1; 1 for the reference type, a type out of range or a failing getter,
// 2 without memory, a flattened value's read error as it came; on any
// failure *value is null. value, found and present may each be null.
MgErr GetPropertyBagItem(ZBContext* context, IzbProjectPropertyBag* bag, CProjectStringHell& key, ZbVariant** value,
                         int* found, int* present);

// The project's answer before a VI runs (the execution system asks it as
// OnRunningVI): nothing is held back on the project's account, always 1.
int32_t ProjectOnRunningVI(VirtualInstrument* vi);
