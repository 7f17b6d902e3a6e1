// The read-only and writable handles of the eight integer leaves. Int16,
// UInt16 and UInt32 handles also take (typedef, name); the unsigned 8-, 16-
// and 32-bit ones (enumeration, name) and (enumeration, name, typedef).
#pragma once

#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/numeric/TDIntegerImp.h"
#include "typedesc/numeric/TDNumericHandles.h"

// The traits of a signed integer leaf, and of an unsigned one with an enumeration.
template <class Imp, bool kTypedef = false>
using TDIntegerKind = TDLeafKind<Imp, TDRBasicNumeric, TDWBasicNumeric, kTypedef>;
template <class Imp, bool kTypedef>
using TDEnumIntegerKind = TDLeafKind<Imp, TDRBasicNumeric, TDWBasicNumeric, kTypedef, TDREnum, TDWEnum>;

using TDRInt8 = TDRKind<TDIntegerKind<TDInt8Imp>>;
using TDWInt8 = TDWKind<TDIntegerKind<TDInt8Imp>>;
using TDRInt16 = TDRKind<TDIntegerKind<TDInt16Imp, true>>;
using TDWInt16 = TDWKind<TDIntegerKind<TDInt16Imp, true>>;
using TDRInt32 = TDRKind<TDIntegerKind<TDInt32Imp>>;
using TDWInt32 = TDWKind<TDIntegerKind<TDInt32Imp>>;
using TDRInt64 = TDRKind<TDIntegerKind<TDInt64Imp>>;
using TDWInt64 = TDWKind<TDIntegerKind<TDInt64Imp>>;
using TDRUInt8 = TDRKind<TDEnumIntegerKind<TDUInt8Imp, false>>;
using TDWUInt8 = TDWKind<TDEnumIntegerKind<TDUInt8Imp, false>>;
using TDRUInt16 = TDRKind<TDEnumIntegerKind<TDUInt16Imp, true>>;
using TDWUInt16 = TDWKind<TDEnumIntegerKind<TDUInt16Imp, true>>;
using TDRUInt32 = TDRKind<TDEnumIntegerKind<TDUInt32Imp, true>>;
using TDWUInt32 = TDWKind<TDEnumIntegerKind<TDUInt32Imp, true>>;
using TDRUInt64 = TDRKind<TDIntegerKind<TDUInt64Imp>>;
using TDWUInt64 = TDWKind<TDIntegerKind<TDUInt64Imp>>;
