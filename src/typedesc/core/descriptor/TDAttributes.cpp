// The attribute dictionaries and null holders, in one place so that they are
// made in this order and destroyed in the reverse one: the null holders
// first, then the dictionaries from units back to names.
#include "typedesc/core/descriptor/TDAttributes.h"

#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TDUnits.h"

Dictionary<TDNameImpPtr, TDNameImp> gNameDictionary;
Dictionary<TDTypedefImpPtr, TDTypedefImp> gTypedefDictionary;
Dictionary<TDEnumImpPtr, TDEnumImp> gEnumDictionary;
Dictionary<TDUnitsImpPtr, TDUnitsImp> gUnitsDictionary;

TDNameImpPtr gNullNameImpPtr;
TDTypedefImpPtr gNullTypedefImpPtr;
TDEnumImpPtr gNullEnumImpPtr;
TDUnitsImpPtr gNullUnitsImpPtr;
