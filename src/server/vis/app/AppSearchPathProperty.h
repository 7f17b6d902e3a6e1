// Application property 88: the VI search path as an array of paths.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

#include "server/vis/values/PropertyValues.h"

// Copies of the entries into the array variable (resized, its old paths
// freed).
MgErr GetVISearchPathProperty(PathArrayHandle* var);
// Every element an absolute path or a pseudo path ("<vilib>" and its kind,
// kept relative here), else 1 and nothing changes; copies replace the
// search path and the "<foundvi>" entry is looked up again.
MgErr SetVISearchPathProperty(PathArrayHandle array);
