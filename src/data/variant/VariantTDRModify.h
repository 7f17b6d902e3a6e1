// The exported modifications of the type-data interface for variants:
// external code builds and edits the type a type variant holds. Each builds
// the new type from a private copy (or from nothing), interns it and stores
// it into the type variant, which then holds its default value; any failure
// after the argument tests stores the void type instead. Results: 0; 1 for
// a null argument, an empty type variant, a type of another kind or an
// unsupported request; 2 when memory is short; 42 without a descriptor; the
// errors of the descriptor operations as they are. List arguments point at
// the caller's handle variables and are only read; a variable that holds no
// handle gets a new empty list, which stays the caller's.
#pragma once

#include <cstdint>

#include "data/variant/VariantTDRLists.h"
#include "manager/time/TimeManager.h"

inline constexpr MgErr kVariantTDRUnsupportedErr = 1072;

extern "C" {

// A null or empty name removes the name; a null record leaves the typedef,
// a record without qualified-name text removes it.
MgErr GVariantTDR_ModifyName(ZbVariant** typeVariant, char const* name, VariantTDRTypedefRec const* typedefRec);
// A null dimension list leaves the dimensions.
MgErr GVariantTDR_ModifyArray(ZbVariant** typeVariant, ZbVariant** elementType, UHandle* dimSizes);
// A null list empties the cluster.
MgErr GVariantTDR_ModifyCluster(ZbVariant** typeVariant, UHandle* elementTypes);
// A null or empty list removes the enum or the units.
MgErr GVariantTDR_ModifyNumeric(ZbVariant** typeVariant, UHandle* itemNames, UHandle* units);
MgErr GVariantTDR_ModifyVI(ZbVariant** typeVariant, int16_t pattern, uint16_t lowFlags, ATime128 const* timeStamp,
                           UHandle* connectorEntries, UHandle* connectorTypes, uint8_t flag100, uint8_t flag200,
                           uint8_t flag400, uint8_t flag800);
// The kind is the low 16 bits of refnumKind; a null carried type is absent.
MgErr GVariantTDR_ModifyRefnum(ZbVariant** typeVariant, uint32_t refnumKind, uint32_t classId,
                               ZbVariant** carriedType);
MgErr GVariantTDR_ModifyRefnumContainedType(ZbVariant** typeVariant, ZbVariant** carriedType);
// Not supported: 1072, nothing touched.
MgErr GVariantTDR_ModifyString(ZbVariant** typeVariant, uint32_t sizeWord);
MgErr GVariantTDR_ModifyTag(ZbVariant** typeVariant, uint16_t tagType);

}  // extern "C"

// Stores the built type into the type variant after success, the void type
// after a failure; the store's result, or the failure.
MgErr StoreModifiedType(ZbVariant** typeVariant, MgErr err, TDR const& built);
