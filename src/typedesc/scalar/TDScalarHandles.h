// The read-only and writable handles of the scalar kinds: Booleans, the old
// Boolean, void, pointers, pointers to a type, C and Pascal strings and
// polymorphic VIs.
#pragma once

#include <cstdint>

#include "typedesc/container/TDContainerHandles.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/scalar/TDAddressImp.h"
#include "typedesc/scalar/TDBooleanImp.h"
#include "typedesc/scalar/TDPolyVIImp.h"
#include "typedesc/scalar/TDPtrToImp.h"
#include "typedesc/scalar/TDVoidImp.h"

// The accessors of the Boolean handles; 0 for a null handle.
class TDRBooleanBase : public TDRConst {
public:
    using TDRConst::TDRConst;

    // 2 when marked, else 0.
    int32_t IsMarked() const;
    int32_t IsU16Style() const;
};

class TDWBooleanBase : public TDW {
public:
    using TDW::TDW;

    int32_t IsMarked() const;
    int32_t IsU16Style() const;
    // 42 for a null handle.
    MgErr SetMarked(int32_t on);
    // Nothing for a null handle.
    void SetU16Style(int32_t on);
};

// The accessors of the polymorphic VI handles; 0 for a null handle.
class TDRPolyVIBase : public TDRConst {
public:
    using TDRConst::TDRConst;

    uint32_t GetTimeStamp() const;
};

class TDWPolyVIBase : public TDW {
public:
    using TDW::TDW;

    uint32_t GetTimeStamp() const;
    // Nothing for a null handle.
    void SetTimeStamp(uint32_t timeStamp);
};

using TDBooleanKind = TDLeafKind<TDBooleanImp, TDRBooleanBase, TDWBooleanBase>;
// Held: any descriptor of the old layout, a Boolean in 16-bit style too.
struct TDBooleanU16Kind : TDLeafKind<TDBooleanU16Imp, TDRConst, TDW> {
    static bool Holds(TDImp const& td) { return td.IsBoolU16(); }
};
using TDVoidKind = TDLeafKind<TDVoidImp, TDRConst, TDW>;
// The address kinds accept their code on the outermost flat header only.
template <class Imp>
struct TDAddressKind : TDLeafKind<Imp, TDRConst, TDW> {
    static constexpr bool kOuterCodeOnly = true;
};
// The pointer to a type stands on the single-container handles, which give
// its element; it is also built from an element and a name.
struct TDPtrToKind : TDLeafKind<TDPtrToImp, TDRSingleContainer, TDWSingleContainer> {
    static constexpr bool kElementConstructor = true;
};
struct TDPolyVIKind : TDLeafKind<TDPolyVIImp, TDRPolyVIBase, TDWPolyVIBase> {
    using Field = uint32_t;
};

using TDRBoolean = TDRKind<TDBooleanKind>;
using TDWBoolean = TDWKind<TDBooleanKind>;
using TDRBooleanU16 = TDRKind<TDBooleanU16Kind>;
using TDWBooleanU16 = TDWKind<TDBooleanU16Kind>;
using TDRVoid = TDRKind<TDVoidKind>;
using TDWVoid = TDWKind<TDVoidKind>;
using TDRPtr = TDRKind<TDAddressKind<TDPtrImp>>;
using TDWPtr = TDWKind<TDAddressKind<TDPtrImp>>;
using TDRPtrTo = TDRKind<TDPtrToKind>;
using TDWPtrTo = TDWKind<TDPtrToKind>;
using TDRCStr = TDRKind<TDAddressKind<TDCStrImp>>;
using TDWCStr = TDWKind<TDAddressKind<TDCStrImp>>;
using TDRPStr = TDRKind<TDAddressKind<TDPStrImp>>;
using TDWPStr = TDWKind<TDAddressKind<TDPStrImp>>;
using TDRPolyVI = TDRKind<TDPolyVIKind>;
using TDWPolyVI = TDWKind<TDPolyVIKind>;
