// The map from object class id to the row of the class in the object class
// table, built from the reference types the built-in type table holds. Ids
// above 16383 are reduced by 16259.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// 0; 2 when the map cannot be allocated. A row whose entry holds no object
// reference is reported and skipped; a later row with the same class id
// overwrites an earlier one.
MgErr BuildClassIDToObjTableIdx();
MgErr InitClassIDToObjTableIdx();
void DisposeClassIDToObjTableIdx();

// The row of the class: -1 for class 0 or without a map; 0 (Generic) for an
// id that no class claims, ids outside the map's slots included.
int32_t ClassIDToObjTableIdx(int32_t classId);

// Has the built-in type table build and dispose of the map.
void InstallClassIDMapServices();
