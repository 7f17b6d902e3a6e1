// The container refnum kinds whose identity is a plain container identity,
// one row each: the class name part, the refnum kind, the predicate, whether
// it is a refnum with a sub-type, whether its data become probe texts, and
// which handle constructors it has beyond the default, checked, Clone and
// CheckIn ones: from an element type alone, from an element type and a
// name, from a flat descriptor. Each row gives TD<Name>RefnumImp and its
// handles TDR<Name>Refnum and TDW<Name>Refnum.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDContainerRefnum.h"
#include "typedesc/refnum/TDRefnumKinds.h"

#define TD_CONTAINER_REFNUM_KINDS(X)                                              \
    X(DataLog, 1, IsDataLogRef, false, false, true, false, true)                  \
    X(Notifier, 17, IsNotifierRef, true, true, false, true, true)                 \
    X(Queue, 18, IsQueueRef, true, true, false, true, true)                       \
    X(UserEvent, 25, IsUserEventRef, true, false, true, false, true)              \
    X(FIFO, 33, IsFIFORef, true, false, false, true, false)

// A new private Self of the whole flat descriptor when behind its wrappers
// it is a refnum of the kind whose parts lie within it and its identity
// builds; else null.
template <class Self>
TDImpPtr NewFlatRefnumOfKind(RIDoKind kind, TDIter flat, ZBContext* context, uint32_t version) {
    TDIter const whole = FlatTDWhole(flat);
    TDIter const inner = SkipTypedefWrappers(whole);
    if (!inner || !HasFlatRefnumKind(inner, kind) || FlatTDPartsEnd(inner, version) < 0)
        return TDImpPtr();
    auto* const td = new (std::nothrow) Self(whole, context, version);
    TDImpPtr held(td);
    return td && td->GetRIDo() ? held : TDImpPtr();
}

// The body of one container kind's class Self.
template <class Self, RIDoKind kKind, bool kSubType, bool kProbeText>
class TDContainerRefnumKind : public TDContainerRefnumImp {
public:
    static constexpr RIDoKind kRefnumKind = kKind;

    // A new container identity of the kind carrying the type (none for null).
    TDContainerRefnumKind(TDImpPtr const& td, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDContainerRefnumImp(kKind, td, name, typedefAttr) {}
    TDContainerRefnumKind(TDOMIdImpPtr const& rido, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDContainerRefnumImp(rido, name, typedefAttr) {}
    TDContainerRefnumKind(TDIter flat, ZBContext* context, uint32_t version)
        : TDContainerRefnumImp(flat, context, version) {}

    // A new private descriptor of the whole flat descriptor when behind its
    // wrappers it is a refnum of the kind whose parts lie within it and its
    // identity builds; else null.
    static TDImpPtr NewFromFlat(TDIter flat, ZBContext* context, uint32_t version) {
        return NewFlatRefnumOfKind<Self>(kKind, flat, context, version);
    }

    // Blank: an identity of the kind without a type, no name, no typedef.
    TDImpPtr NewInstance() const override {
        return TDImpPtr(new (std::nothrow) Self(gNullImpPtr, gNullNameImpPtr, gNullTypedefImpPtr));
    }
    bool IsRefnumWithSubType() const override { return kSubType; }
    // The datalog's record type decides; false without an identity.
    bool IsDataLogFileRefType() const override {
        TDOMIdImpPtr const rido = GetRIDo();
        return kKind == 1 && rido && rido->IsDataLogFileRefType();
    }
    // Into a string during a probe: the probe text; else the refnum base's.
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override {
        if (kProbeText && dst->IsStringOnly() && lCopyingForProbe)
            return RefnumToProbeString(gCopyDataConvertSourceContextForProbe, src, dstData);
        return TDContainerRefnumImp::CopyDataConvertCore(dst, src, dstData, options);
    }
};

// The handles of the container kind Imp. Read-only handles intern what they
// build and treat an empty name as none; writable ones keep it private and
// make an empty name of an empty text.
template <class Imp, bool kWritable>
class TDContainerRefnumHandle : public std::conditional_t<kWritable, TDWContainerRefnum, TDRContainerRefnum> {
    using Base = std::conditional_t<kWritable, TDWContainerRefnum, TDRContainerRefnum>;

public:
    TDContainerRefnumHandle() : Base(Made(TDImpPtr(), gNullNameImpPtr), 1, 0) {}
    // A new descriptor of the element type (none for a null handle).
    explicit TDContainerRefnumHandle(TDR const& elt)
        requires Imp::kElementConstructor
        : Base(Made(elt.GetTDImpPtr(), gNullNameImpPtr), 1, 0) {}
    TDContainerRefnumHandle(TDR const& elt, unsigned char const* name)
        requires Imp::kNamedConstructor
        : Base(Made(elt.GetTDImpPtr(), NameOf(name)), 1, 0) {}
    // Holds td when keep is nonzero, td is of the kind and, read-only,
    // interned or, writable, private; else null.
    TDContainerRefnumHandle(TDImpPtr const& td, int32_t keep) : Base(td, keep && td && Imp::Holds(*td), 0) {}
    TDContainerRefnumHandle(TDIter flat, ZBContext* context, uint32_t version)
        requires Imp::kFlatConstructor
        : Base(Finish(Imp::NewFromFlat(flat, context, version)), 1, 0) {}

    // A writable handle on a private copy; null for a null handle.
    TDContainerRefnumHandle<Imp, true> Clone() const {
        return TDContainerRefnumHandle<Imp, true>(CloneTD(this->m_imp.get()), 1);
    }
    // A read-only handle on the interned form; null for a null handle.
    TDContainerRefnumHandle<Imp, false> CheckIn() const
        requires kWritable
    {
        return TDContainerRefnumHandle<Imp, false>(this->m_imp ? CheckInTD(this->m_imp.get()) : TDImpPtr(), 1);
    }

private:
    static TDImpPtr Finish(TDImpPtr const& fresh) { return kWritable || !fresh ? fresh : CheckInTD(fresh.get()); }
    static TDImpPtr Made(TDImpPtr const& elt, TDNameImpPtr const& name) {
        return Finish(TDImpPtr(new (std::nothrow) Imp(elt, name, gNullTypedefImpPtr)));
    }
    static TDNameImpPtr NameOf(unsigned char const* name) {
        if (!name || (!kWritable && !*name))
            return gNullNameImpPtr;
        auto const length = static_cast<int32_t>(std::strlen(reinterpret_cast<char const*>(name)));
        return TDNameImpPtr(new (std::nothrow) TDNameImp(name, length));
    }
};

#define TD_DECLARE_CONTAINER_REFNUM_KIND(Name, kind, Predicate, subType, probeText, byElement, byName, byFlat) \
    class TD##Name##RefnumImp final                                                                             \
        : public TDContainerRefnumKind<TD##Name##RefnumImp, kind, subType, probeText> {                         \
    public:                                                                                                     \
        static constexpr bool kElementConstructor = byElement;                                                  \
        static constexpr bool kNamedConstructor = byName;                                                       \
        static constexpr bool kFlatConstructor = byFlat;                                                        \
        static bool Holds(TDImp const& td) { return td.Predicate() && td.IsContainerRef(); }                    \
        using TDContainerRefnumKind::TDContainerRefnumKind;                                                     \
        bool Predicate() const override { return true; }                                                        \
    };                                                                                                          \
    using TDR##Name##Refnum = TDContainerRefnumHandle<TD##Name##RefnumImp, false>;                              \
    using TDW##Name##Refnum = TDContainerRefnumHandle<TD##Name##RefnumImp, true>;
TD_CONTAINER_REFNUM_KINDS(TD_DECLARE_CONTAINER_REFNUM_KIND)
#undef TD_DECLARE_CONTAINER_REFNUM_KIND

// Enters the kinds in the descriptor factory and both refnum factories.
void RegisterTDContainerRefnumKinds();
