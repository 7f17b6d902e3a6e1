// The handle levels of the numeric descriptors: TDRNumeric and TDWNumeric
// hold any numeric descriptor, TDRBasicNumeric and TDWBasicNumeric an
// integer, floating-point or complex one and reach its enumeration and units.
// The leaves' handles stand on the basic levels. A level's kind test asks the
// descriptor's class, which answers as IsNumeric and IsBasicNumeric do.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/core/descriptor/TDUnits.h"
#include "typedesc/numeric/TDNumericImp.h"

struct TDNumericTest {
    static bool Holds(TDImp const& td) { return dynamic_cast<TDNumericImp const*>(&td) != nullptr; }
};

// Only the basic numeric class answers IsBasicNumeric.
struct TDBasicNumericTest {
    static bool Holds(TDImp const& td) { return td.IsBasicNumeric(); }
};

class TDRNumeric : public TDTestedHandle<TDRConst, TDNumericTest> {
public:
    using TDTestedHandle::TDTestedHandle;

    // The interned form of the descriptor's enumeration (a handle on none
    // when it has none); an interned empty one for a null handle.
    TDREnum GetEnum() const;
    // The same for the units.
    TDRUnits GetUnits() const;
};

class TDWNumeric : public TDTestedHandle<TDW, TDNumericTest> {
public:
    using TDTestedHandle::TDTestedHandle;
};

class TDRBasicNumeric : public TDTestedHandle<TDRNumeric, TDBasicNumericTest> {
public:
    using TDTestedHandle::TDTestedHandle;
    // The interned descriptor of the numeric kind of typeCode made like the
    // model (MakeNumericLike); null for a code of no numeric kind.
    TDRBasicNumeric(TDR const& model, int32_t typeCode);
};

class TDWBasicNumeric : public TDTestedHandle<TDWNumeric, TDBasicNumericTest> {
public:
    using TDTestedHandle::TDTestedHandle;
    // The same, private.
    TDWBasicNumeric(TDR const& model, int32_t typeCode);

    // The attribute the handle holds (none when it holds none); 42 for a null
    // handle (or one that holds no basic numeric, through the untested
    // constructor), 1 for an attribute the kind cannot carry.
    MgErr SetEnum(TDREnum const& e);
    MgErr SetUnits(TDRUnits const& u);
    // 42 for a null handle.
    MgErr RemoveEnum();
    MgErr RemoveUnits();
    // A writable handle on the descriptor's attribute, null when it has none;
    // an interned attribute is copied first, since it must not change. A new
    // empty one for a null handle.
    TDWEnum GetEnum() const;
    TDWUnits GetUnits() const;
};
