// The refnum kinds that carry nothing but their kind: their identity is a
// basic identity of the kind, so an unnamed one without typedef is six flat
// bytes (size 6, flags, 0x70, the kind). TDSimpleRefnumImp is their base;
// each kind is the pattern TD_SIMPLE_REFNUM_KIND(Name, kind, predicate),
// which declares the descriptor class TD<Name>RefnumImp, answering the
// predicate, and its handles TDR<Name>Refnum and TDW<Name>Refnum; its class
// enters the refnum factories with SimpleRefnumKindClass.
#pragma once

#include <cstdint>
#include <new>

#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/refnum/TDRefnumHandles.h"
#include "typedesc/refnum/TDRefnumImp.h"
#include "typedesc/refnum/TDRefnumKinds.h"

class TDSimpleRefnumImp : public TDRefnumImp {
public:
    // A new basic identity of the kind.
    TDSimpleRefnumImp(RIDoKind kind, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr);
    // Shares the identity; its kind is not checked.
    TDSimpleRefnumImp(TDOMIdImpPtr const& rido, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDRefnumImp(rido, name, typedefAttr) {}
    // The attributes of the whole flat descriptor and a basic identity of the
    // kind word behind its typedef wrappers; none when that word is not there.
    TDSimpleRefnumImp(TDIter flat, uint32_t version);
    ~TDSimpleRefnumImp() override;
};

// Handles on simple refnum descriptors of any kind.
class TDRSimpleRefnum : public TDRRefnum {
public:
    TDRSimpleRefnum() = default;
    TDRSimpleRefnum(TDImpPtr const& td, int32_t keep) : TDRRefnum(td, keep) {}
    TDRSimpleRefnum(TDImpPtr const& td, int32_t keep, int32_t) : TDRRefnum(td, keep) {}
};

class TDWSimpleRefnum : public TDWRefnum {
public:
    TDWSimpleRefnum() = default;
    TDWSimpleRefnum(TDImpPtr const& td, int32_t keep) : TDWRefnum(td, keep) {}
    TDWSimpleRefnum(TDImpPtr const& td, int32_t keep, int32_t) : TDWRefnum(td, keep) {}
};

// The body of one simple kind's class Self.
template <class Self, RIDoKind kKind>
class TDSimpleRefnumKind : public TDSimpleRefnumImp {
public:
    static constexpr RIDoKind kRefnumKind = kKind;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kRefnumCode; }
    static bool AcceptsFlat(TDIter inner) { return HasFlatRefnumKind(inner, kKind); }

    TDSimpleRefnumKind(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDSimpleRefnumImp(kKind, name, typedefAttr) {}
    TDSimpleRefnumKind(TDOMIdImpPtr const& rido, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDSimpleRefnumImp(rido, name, typedefAttr) {}
    TDSimpleRefnumKind(TDIter flat, uint32_t version) : TDSimpleRefnumImp(flat, version) {}

    // Blank, with a fresh basic identity of the kind.
    TDImpPtr NewInstance() const override {
        return TDImpPtr(new (std::nothrow) Self(gNullNameImpPtr, gNullTypedefImpPtr));
    }
};

// The handle traits of the simple kind Imp: held when the kind's predicate
// answers true.
template <class Imp, bool (TDImp::*kPredicate)() const>
struct TDSimpleRefnumTraits : TDLeafKind<Imp, TDRSimpleRefnum, TDWSimpleRefnum> {
    static bool Holds(TDImp const& td) { return (td.*kPredicate)(); }
};

// The entry of the simple kind Imp in the refnum factories; byFlatRIDo and
// byRIDoHandle say which of the two refnum factories build it.
template <class Imp>
constexpr TDRefnumKindClass SimpleRefnumKindClass(bool byFlatRIDo, bool byRIDoHandle) {
    TDRefnumKindClass cls;
    cls.fromFlat = [](TDIter flat, uint32_t, uint32_t version) {
        TDImpPtr td = NewLeafFromFlat<Imp>(flat, version);
        return td && static_cast<Imp*>(td.get())->GetRIDo() ? td : TDImpPtr();
    };
    cls.forSaved = [](int32_t) { return TDImpPtr(new (std::nothrow) Imp(gNullNameImpPtr, gNullTypedefImpPtr)); };
    cls.fromRIDo = NewRefnumOfRIDo<Imp>;
    cls.byFlatRIDo = byFlatRIDo;
    cls.byRIDoHandle = byRIDoHandle;
    return cls;
}

#define TD_SIMPLE_REFNUM_KIND(Name, kind, Predicate)                                                 \
    class TD##Name##RefnumImp final : public TDSimpleRefnumKind<TD##Name##RefnumImp, kind> {          \
    public:                                                                                          \
        using TDSimpleRefnumKind::TDSimpleRefnumKind;                                                \
        bool Predicate() const override { return true; }                                             \
    };                                                                                               \
    using TDR##Name##Refnum = TDRKind<TDSimpleRefnumTraits<TD##Name##RefnumImp, &TDImp::Predicate>>; \
    using TDW##Name##Refnum = TDWKind<TDSimpleRefnumTraits<TD##Name##RefnumImp, &TDImp::Predicate>>
