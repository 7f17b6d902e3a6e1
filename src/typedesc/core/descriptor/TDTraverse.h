// Walks over descriptor trees: the recursion predicates and visitors of the
// standard questions about a type (does it contain a refnum anywhere, are
// all its typedefs tied to files, ...). The handle queries built on them are
// members of TDR and TDW (TDHandles.h).
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TD.h"

// Skip the parts of the descriptor just visited, but go on with the rest.
inline constexpr int32_t kTDSkipParts = -1;

bool TDShouldRecurse_Always(TDImp const* td);
bool TDShouldRecurse_Never(TDImp const* td);
// Not into refnums (unless class instances) nor function signatures.
bool TDShouldRecurse_DataOnly(TDImp const* td);

// The visitors; each returns nonzero (stops) when the descriptor is what it
// looks for. The context of each is given where it takes one.
int32_t TDContainsClusterDataIgnoreVariants(TDImp* td, void*);  // element count + 1
int32_t TDContainsFloatDataIgnoreVariants(TDImp* td, void*);
int32_t TDContainsIntOfSizeDataNV(TDImp* td, void* bits);  // an int32_t*
int32_t TDContainsTypeThatShowsPropAndMethMenu(TDImp* td, void*);
int32_t TDContainsBoundedOrFixed(TDImp* td, void*);
int32_t TDContainsBooleanTD(TDImp* td, void*);
int32_t TDContainsRefnumTD(TDImp* td, void*);
// Non-null context: 6 for a timestamp; null: a nonzero flavor.
int32_t TDContainsMeasureDataTD(TDImp* td, void* timestamps);
int32_t TDContainsZBVariantInData(TDImp* td, void*);
// Answers for the whole tree itself: use with TDShouldRecurse_Never.
int32_t TDContainsNumericOnlyNoComplex(TDImp* td, void*);
int32_t TDContainsTypedef(TDImp* td, void*);
int32_t TDContainsUnpathizedTypedef(TDImp* td, void*);
// Context: the ZBContext. 42 when the file of a typedef is not found.
int32_t TDProcessTypedefPath(TDImp* td, void* context);
int32_t TDRemoveTypedefPath(TDImp* td, void*);
int32_t TDSetContextRecursive(TDImp* td, void* context);
int32_t TDGetContext(TDImp* td, void* result);  // a ZBContext**; records nothing
