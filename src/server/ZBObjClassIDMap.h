// The map from object class id to the index of the class's record in the
// object class table, built from the reference types the built-in type table
// holds. Ids above 16383 are reduced by 16259; ids outside the 247 slots are
// not entered.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// 0; 2 when the map cannot be allocated. A record whose entry holds no
// object reference is reported and skipped; a slot two records would fill
// is reported and keeps the first.
MgErr InitClassIDToObjTableIdx();
void DisposeClassIDToObjTableIdx();

// The record index of the class; -1 without a map, for an id outside the map
// or for class 0. A class without a record maps to 0.
int32_t GetObjTableIdxOfClassID(uint32_t classId);

// Has the built-in type table build and dispose of the map.
void InstallClassIDMapServices();
