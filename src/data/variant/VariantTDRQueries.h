// The exported queries of the type-data interface for variants: external
// code inspects the type a type variant holds. Every function returns 0, 1
// for a null argument, an empty type variant or a type of another kind, 2
// when memory is short and 42 without a descriptor; after the argument
// tests a failure writes the neutral values of its outputs. List arguments
// point at the caller's handle variables; a variable that holds no handle
// gets a new empty list, which stays the caller's. Lists: int32 dimension
// sizes, ZbVariant* element types, LStrHandle item names, unit records,
// int16 connector entries.
#pragma once

#include <cstdint>

#include "data/variant/VariantTDRLists.h"
#include "manager/time/TimeManager.h"

extern "C" {

// A handle holding no variant is the void type here.
MgErr GVariantTDR_GetInfo(ZbVariant** typeVariant, uint16_t* typeCode, LStr*** name, VariantTDRTypedefRec* typedefRec);
MgErr GVariantTDR_GetArrayInfo(ZbVariant** typeVariant, ZbVariant** elementType, UHandle* dimSizes);
MgErr GVariantTDR_GetClusterInfo(ZbVariant** typeVariant, UHandle* elementTypes);
MgErr GVariantTDR_GetEnumInfo(ZbVariant** typeVariant, UHandle* itemNames);
MgErr GVariantTDR_GetUnitInfo(ZbVariant** typeVariant, UHandle* units);
MgErr GVariantTDR_GetVIInfo(ZbVariant** typeVariant, int16_t* pattern, uint16_t* lowFlags, ATime128* timeStamp,
                            UHandle* connectorEntries, UHandle* connectorTypes, uint8_t* flag100, uint8_t* flag200,
                            uint8_t* flag400, uint8_t* flag800);
MgErr GVariantTDR_GetMDTInfo(ZbVariant** typeVariant, uint16_t* flavor, ZbVariant** cluster);
MgErr GVariantTDR_GetRefnumInfo(ZbVariant** typeVariant, uint16_t* refnumKind, uint32_t* classId,
                                ZbVariant** carriedType, LStr*** name);
MgErr GVariantTDR_GetStringInfo(ZbVariant** typeVariant, uint32_t* sizeWord);
MgErr GVariantTDR_GetTagInfo(ZbVariant** typeVariant, uint16_t* tagType);
// A handle holding no variant is the void type here.
MgErr GVariantTDR_GetPolyVIInfo(ZbVariant** typeVariant, uint32_t* value);

}  // extern "C"
