// The user-defined refnum kinds, whose identity is a user-defined identity:
// the plain kind (20, "Generic"), the tag kind (21, a kind name other than
// "DIDOZ"), the tag-flatten kind (29) and the acquisition-driver kind (21
// with the kind name "DIDOZ"). Refnums of the three tag kinds are flattened
// as names. Each class has its default identity, and the handle pairs
// TDR<Name>Refnum and TDW<Name>Refnum.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/refnum/TDOMIdRefnum.h"

// Which kind names the flat data of a class may carry.
enum class TDFlatKindName { kAny, kNotDIDOZ, kDIDOZ };

// The body of one user-defined class Self of the kind.
template <class Self, RIDoKind kKind, bool kTag, TDFlatKindName kFlatName>
class TDUserDefinedRefnumKind : public TDUDRefnumImp {
public:
    static constexpr RIDoKind kRefnumKind = kKind;

    // A new identity of the kind with copies of the names (none for null).
    TDUserDefinedRefnumKind(char const* kindName, char const* className, TDNameImpPtr const& name,
                            TDTypedefImpPtr const& typedefAttr)
        : TDUDRefnumImp(TDOMIdImpPtr(new (std::nothrow) TDUserDefinedRIDoImp(kKind, kindName, className)), name,
                        typedefAttr) {}
    TDUserDefinedRefnumKind(TDOMIdImpPtr const& rido, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDUDRefnumImp(rido, name, typedefAttr) {}
    // The attributes of the whole flat descriptor and the user-defined
    // identity at 4 behind its wrappers, of whatever kind it holds.
    TDUserDefinedRefnumKind(TDIter flat, ZBContext*, uint32_t version) : TDUDRefnumImp(flat, version) {
        TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
        if (inner && inner.Avail() > kRIDoAt)
            SetRIDo(TDUserDefinedRIDoImp::NewFromFlat(reinterpret_cast<unsigned short const*>(inner.Ptr() + kRIDoAt),
                                                      inner.Ptr() + inner.Avail(), version));
    }

    // A new private descriptor of the whole flat descriptor when behind its
    // wrappers it is a refnum of the kind whose kind name suits the class
    // and whose identity builds; else null.
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t version) {
        if constexpr (kFlatName != TDFlatKindName::kAny) {
            TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
            if (!inner || inner.Avail() <= kKindNameAt || inner.Avail() - kKindNameAt <= inner.Ptr()[kKindNameAt])
                return TDImpPtr();
            bool const didoz = PStrCmp(inner.Ptr() + kKindNameAt, kDIDOZName) == 0;
            if (didoz != (kFlatName == TDFlatKindName::kDIDOZ))
                return TDImpPtr();
        }
        return NewFlatRefnumOfKind<Self>(kKind, flat, nullptr, version);
    }

    // The default descriptor of the class.
    TDImpPtr NewInstance() const override { return Self::Default(); }
    int32_t DataShape(ShapeType shape) const override { return kTag && shape == 0 ? 2 : 0; }
    bool IsRefnumTag() const override { return kTag; }

private:
    static constexpr uint32_t kRIDoAt = 4;
    static constexpr uint32_t kKindNameAt = 6;
    static constexpr unsigned char kDIDOZName[] = "\x05" "DIDOZ";
};

class TDUserDefinedRefnumImp final
    : public TDUserDefinedRefnumKind<TDUserDefinedRefnumImp, 20, false, TDFlatKindName::kAny> {
public:
    using TDUserDefinedRefnumKind::TDUserDefinedRefnumKind;
    // An empty kind name and the class "Generic Thing".
    static TDImpPtr Default();
    static bool Holds(TDImp const& td) { return td.IsUserDefinedRef(); }
    bool IsUserDefinedRef() const override { return true; }
};

class TDUserDefinedTagRefnumImp final
    : public TDUserDefinedRefnumKind<TDUserDefinedTagRefnumImp, 21, true, TDFlatKindName::kNotDIDOZ> {
public:
    using TDUserDefinedRefnumKind::TDUserDefinedRefnumKind;
    // An empty kind name and the class "Generic Tag Thing".
    static TDImpPtr Default();
    // Acquisition-driver descriptors too.
    static bool Holds(TDImp const& td) { return td.IsUserDefinedTagRef(); }
    bool IsUserDefinedTagRef() const override { return true; }
};

class TDUserDefinedTagFlattenRefnumImp final
    : public TDUserDefinedRefnumKind<TDUserDefinedTagFlattenRefnumImp, 29, true, TDFlatKindName::kAny> {
public:
    using TDUserDefinedRefnumKind::TDUserDefinedRefnumKind;
    // An empty kind name and the class "Generic Tag Thing".
    static TDImpPtr Default();
    static bool Holds(TDImp const& td) { return td.IsUserDefinedTagFlattenRef(); }
    bool IsUserDefinedTagFlattenRef() const override { return true; }
};

class TDSamplixRefnumImp final
    : public TDUserDefinedRefnumKind<TDSamplixRefnumImp, 21, true, TDFlatKindName::kDIDOZ> {
public:
    // The kind name "DIDOZ" and the class as given (none for null).
    TDSamplixRefnumImp(char const* className, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDUserDefinedRefnumKind(kKindName, className, name, typedefAttr) {}
    TDSamplixRefnumImp(TDIter flat, ZBContext* context, uint32_t version)
        : TDUserDefinedRefnumKind(flat, context, version) {}
    // The class of a handle given none.
    static constexpr char kDefaultClass[] = "Task";
    static constexpr char kKindName[] = "DIDOZ";
    // The kind name "DIDOZ" and the class "Task".
    static TDImpPtr Default();
    static bool Holds(TDImp const& td) { return td.IsSamplixRef(); }
    bool IsUserDefinedTagRef() const override { return true; }
    bool IsSamplixRef() const override { return true; }
};

// The handles of the class Imp: read-only ones intern what they build,
// writable ones keep it private.
template <class Imp, bool kWritable>
class TDUserDefinedRefnumHandle : public TDOMIdRefnumHandle<TDUDRefnumFamily, kWritable> {
    using Base = TDOMIdRefnumHandle<TDUDRefnumFamily, kWritable>;
    static constexpr bool kSamplix = std::is_same_v<Imp, TDSamplixRefnumImp>;

public:
    // The class's default descriptor.
    TDUserDefinedRefnumHandle()
        requires(!kSamplix)
        : Base(Finish(Imp::Default()), 1) {}
    // The acquisition-driver descriptor of the class ("Task" for null).
    explicit TDUserDefinedRefnumHandle(char const* className = nullptr)
        requires kSamplix
        : Base(Finish(TDImpPtr(new (std::nothrow) Imp(className ? className : Imp::kDefaultClass, gNullNameImpPtr,
                                                       gNullTypedefImpPtr))),
               1) {}
    // A tag descriptor of the names.
    TDUserDefinedRefnumHandle(char const* kindName, char const* className)
        requires std::is_same_v<Imp, TDUserDefinedTagRefnumImp>
        : Base(Finish(TDImpPtr(new (std::nothrow) Imp(kindName, className, gNullNameImpPtr, gNullTypedefImpPtr))),
               1) {}
    // Holds td when check is nonzero, td answers the class's predicate and,
    // read-only, is interned or, writable, private; else null.
    TDUserDefinedRefnumHandle(TDImpPtr const& td, int32_t check) : Base(td, check && td && Imp::Holds(*td)) {}
    // Null when the flat data are not of the class.
    TDUserDefinedRefnumHandle(TDIter flat, uint32_t version) : Base(Finish(Imp::NewFromFlat(flat, version)), 1) {}

    // A writable handle on a private copy; null for a null handle.
    TDUserDefinedRefnumHandle<Imp, true> Clone() const {
        return TDUserDefinedRefnumHandle<Imp, true>(this->m_imp ? CloneTD(this->m_imp.get()) : TDImpPtr(), 1);
    }
    // A read-only handle on the interned form; null for a null handle.
    TDUserDefinedRefnumHandle<Imp, false> CheckIn() const
        requires kWritable
    {
        return TDUserDefinedRefnumHandle<Imp, false>(this->m_imp ? CheckInTD(this->m_imp.get()) : TDImpPtr(), 1);
    }

private:
    static TDImpPtr Finish(TDImpPtr const& fresh) { return kWritable || !fresh ? fresh : CheckInTD(fresh.get()); }
};

using TDRUserDefinedRefnum = TDUserDefinedRefnumHandle<TDUserDefinedRefnumImp, false>;
using TDWUserDefinedRefnum = TDUserDefinedRefnumHandle<TDUserDefinedRefnumImp, true>;
using TDRUserDefinedTagRefnum = TDUserDefinedRefnumHandle<TDUserDefinedTagRefnumImp, false>;
using TDWUserDefinedTagRefnum = TDUserDefinedRefnumHandle<TDUserDefinedTagRefnumImp, true>;
using TDRUserDefinedTagFlattenRefnum = TDUserDefinedRefnumHandle<TDUserDefinedTagFlattenRefnumImp, false>;
using TDWUserDefinedTagFlattenRefnum = TDUserDefinedRefnumHandle<TDUserDefinedTagFlattenRefnumImp, true>;
using TDRSamplixRefnum = TDUserDefinedRefnumHandle<TDSamplixRefnumImp, false>;
using TDWSamplixRefnum = TDUserDefinedRefnumHandle<TDSamplixRefnumImp, true>;

// Enters the I/O and user-defined identities and kinds 20, 21 and 29 in the
// descriptor factory and both refnum factories (kind 21 from a flat form
// with the kind name "DIDOZ" is an acquisition-driver refnum).
void RegisterTDUserDefinedRefnumKinds();
