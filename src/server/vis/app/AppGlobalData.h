// The global data store of the application methods: named variants shared
// by every caller, kept until freed or shut down. Names match exactly.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ZbVariant;

// Stores a copy of the value under the name, replacing an entry of that
// name; 2 when memory is short (nothing changed). A null value stores an
// empty variant.
MgErr GlobalDataSet(LStrHandle name, ZbVariant const* value);
// A copy of the stored value into *out (made when null), or the empty
// variant; *found tells which. 2 when memory is short.
MgErr GlobalDataGet(LStrHandle name, ZbVariant** out, bool* found);
// 1 when the name is not stored.
MgErr GlobalDataFree(LStrHandle name);
// Empties the store, last entry first.
void GlobalDataFreeAll();
