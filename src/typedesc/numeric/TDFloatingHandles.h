// The read-only and writable handles of the floating-point and complex
// leaves. Their (units, name) and (units, name, typedef) constructors take
// the read-only attribute handles, except the writable Float32 handle's,
// which take the writable ones.
#pragma once

#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TDUnits.h"
#include "typedesc/numeric/TDFloatingImp.h"
#include "typedesc/numeric/TDNumericHandles.h"

template <class Imp, class WriteUnits = TDRUnits, class WriteTypedef = TDRTypedef>
using TDFloatingKind =
    TDLeafKind<Imp, TDRBasicNumeric, TDWBasicNumeric, false, TDRUnits, WriteUnits, WriteTypedef>;

using TDRFloat32 = TDRKind<TDFloatingKind<TDFloat32Imp, TDWUnits, TDWTypedef>>;
using TDWFloat32 = TDWKind<TDFloatingKind<TDFloat32Imp, TDWUnits, TDWTypedef>>;
using TDRFloat64 = TDRKind<TDFloatingKind<TDFloat64Imp>>;
using TDWFloat64 = TDWKind<TDFloatingKind<TDFloat64Imp>>;
using TDRFloatExt = TDRKind<TDFloatingKind<TDFloatExtImp>>;
using TDWFloatExt = TDWKind<TDFloatingKind<TDFloatExtImp>>;
using TDRComplex64 = TDRKind<TDFloatingKind<TDComplex64Imp>>;
using TDWComplex64 = TDWKind<TDFloatingKind<TDComplex64Imp>>;
using TDRComplex128 = TDRKind<TDFloatingKind<TDComplex128Imp>>;
using TDWComplex128 = TDWKind<TDFloatingKind<TDComplex128Imp>>;
using TDRComplexExt = TDRKind<TDFloatingKind<TDComplexExtImp>>;
using TDWComplexExt = TDWKind<TDFloatingKind<TDComplexExtImp>>;
