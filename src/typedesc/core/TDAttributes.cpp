// The attribute dictionaries and null holders, in one place so that they are
// made in this order and destroyed in the reverse one: the null holders
// first, then the dictionaries from units back to names.
#include "typedesc/core/TDAttributes.h"

#include "typedesc/core/TDEnum.h"
#include "typedesc/core/TDName.h"
#include "typedesc/core/TDTypedef.h"
#include "typedesc/core/TDUnits.h"

Dictionary<TDNameImpPtr, TDNameImp> gNameDictionary;
Dictionary<TDTypedefImpPtr, TDTypedefImp> gTypedefDictionary;
Dictionary<TDEnumImpPtr, TDEnumImp> gEnumDictionary;
Dictionary<TDUnitsImpPtr, TDUnitsImp> gUnitsDictionary;

TDNameImpPtr gNullNameImpPtr;
TDTypedefImpPtr gNullTypedefImpPtr;
TDEnumImpPtr gNullEnumImpPtr;
TDUnitsImpPtr gNullUnitsImpPtr;
