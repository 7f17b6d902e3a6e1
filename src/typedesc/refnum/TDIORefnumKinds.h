// The I/O refnum kinds of instrument and acquisition sessions: image
// sessions (11, class "PICTRA"), VISA sessions (14, "Instr") and IVI sessions
// (15, "IVI", an IVI identity). VISA and IVI refnums are tags, named by
// resource names. IVI refnum types of related classes compare as related.
// Each class has the handle pair TDR<Name>Refnum and TDW<Name>Refnum.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/refnum/TDIVIOMId.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDOMIdRefnum.h"

// The body of one I/O kind's class Self; Self gives kDefaultClass and
// `static TDOMIdImpPtr NewRIDo(char const* ioClass)`.
template <class Self, RIDoKind kKind, bool kTag>
class TDIORefnumKind : public TDIORefnumImp {
public:
    static constexpr RIDoKind kRefnumKind = kKind;

    // A new identity of the kind and class.
    TDIORefnumKind(char const* ioClass, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDIORefnumImp(Self::NewRIDo(ioClass), name, typedefAttr) {}
    TDIORefnumKind(TDOMIdImpPtr const& rido, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDIORefnumImp(rido, name, typedefAttr) {}
    // The attributes of the whole flat descriptor and the identity at 4
    // behind its wrappers.
    TDIORefnumKind(TDIter flat, ZBContext* context, uint32_t version) : TDIORefnumImp(flat, version) {
        TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
        if (inner && inner.Avail() > kRIDoAt)
            SetRIDo(NewRIDoFromFlat(reinterpret_cast<unsigned short const*>(inner.Ptr() + kRIDoAt),
                                    inner.Ptr() + inner.Avail(), context, version));
    }

    // A new private descriptor of the whole flat descriptor when behind its
    // wrappers it is a refnum of the kind whose identity builds; else null.
    static TDImpPtr NewFromFlat(TDIter flat, ZBContext* context, uint32_t version) {
        return NewFlatRefnumOfKind<Self>(kKind, flat, context, version);
    }
    // The descriptor of the default class, without name and typedef.
    static TDImpPtr Default() {
        return TDImpPtr(new (std::nothrow) Self(Self::kDefaultClass, gNullNameImpPtr, gNullTypedefImpPtr));
    }

    TDImpPtr NewInstance() const override { return Default(); }
    int32_t DataShape(ShapeType shape) const override { return kTag && shape == 0 ? 2 : 0; }
    bool IsRefnumTag() const override { return kTag; }

private:
    static constexpr uint32_t kRIDoAt = 4;
};

class TDPictraRefnumImp final : public TDIORefnumKind<TDPictraRefnumImp, 11, false> {
public:
    using TDIORefnumKind::TDIORefnumKind;
    static constexpr char kDefaultClass[] = "PICTRA";
    static TDOMIdImpPtr NewRIDo(char const* ioClass) { return TDIOOMIdKind::New(kRefnumKind, ioClass); }
    static bool Holds(TDImp const& td) { return td.IsPictraRef(); }
    bool IsPictraRef() const override { return true; }
};

class TDVisaRefnumImp final : public TDIORefnumKind<TDVisaRefnumImp, 14, true> {
public:
    using TDIORefnumKind::TDIORefnumKind;
    static constexpr char kDefaultClass[] = "Instr";
    static TDOMIdImpPtr NewRIDo(char const* ioClass) { return TDIOOMIdKind::New(kRefnumKind, ioClass); }
    static bool Holds(TDImp const& td) { return td.IsVisaRef(); }
    bool IsVisaRef() const override { return true; }
};

class TDIVIRefnumImp final : public TDIORefnumKind<TDIVIRefnumImp, 15, true> {
public:
    using TDIORefnumKind::TDIORefnumKind;
    static constexpr char const* kDefaultClass = TDIVIOMIdImp::kDefaultClass;
    // "IVI" for null.
    static TDOMIdImpPtr NewRIDo(char const* ioClass) { return TDIVIOMIdKind::New(ioClass); }
    static bool Holds(TDImp const& td) { return td.IsIVIRef(); }
    bool IsIVIRef() const override { return true; }
    // The identity's registration pass first, whose error stops it.
    MgErr FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const override;
    // The I/O base's; then 0x40 becomes 0x10 against an IVI refnum whose
    // class is a parent or a child of this one's.
    int32_t RefnumCmpTD(TDRefnumImp const* other, int32_t options) const override;
};

// The identity handles of IVI refnums and the identity a null handle gives:
// the interned "IVI" without records, or a new private one.
struct TDIVIRefnumFamily {
    template <bool kWritable>
    using RIDo = std::conditional_t<kWritable, TDWIVIOMId, TDRIVIOMId>;
    static bool Holds(TDImp const&) { return true; }
    template <bool kWritable>
    static RIDo<kWritable> Fallback() {
        return RIDo<kWritable>(TDIVIOMIdImp::kDefaultClass);
    }
};

// The handles of the class Imp: read-only ones intern what they build,
// writable ones keep it private.
template <class Imp, bool kWritable>
class TDIORefnumHandle
    : public TDOMIdRefnumHandle<std::conditional_t<std::is_same_v<Imp, TDIVIRefnumImp>, TDIVIRefnumFamily,
                                                   TDIORefnumFamily>,
                                kWritable> {
    static constexpr bool kIVI = std::is_same_v<Imp, TDIVIRefnumImp>;
    using Base = TDOMIdRefnumHandle<std::conditional_t<kIVI, TDIVIRefnumFamily, TDIORefnumFamily>, kWritable>;

public:
    // The descriptor of the class's default I/O class.
    TDIORefnumHandle() : Base(Made(Imp::kDefaultClass), 1) {}
    // The descriptor of the I/O class, the default one for null.
    explicit TDIORefnumHandle(char const* ioClass)
        requires(!std::is_same_v<Imp, TDPictraRefnumImp>)
        : Base(Made(ioClass ? ioClass : Imp::kDefaultClass), 1) {}
    // Holds td when accept is nonzero, td is of the kind and, read-only,
    // interned or, writable, private; else null.
    TDIORefnumHandle(TDImpPtr const& td, int32_t accept) : Base(td, accept && td && Imp::Holds(*td)) {}
    // Null when the flat data are not of the kind.
    TDIORefnumHandle(TDIter flat, uint32_t version)
        requires(!kIVI)
        : Base(Finish(Imp::NewFromFlat(flat, nullptr, version)), 1) {}
    TDIORefnumHandle(TDIter flat, ZBContext* context, uint32_t version)
        requires kIVI
        : Base(Finish(Imp::NewFromFlat(flat, context, version)), 1) {}

    // A writable handle on a private copy; null for a null handle.
    TDIORefnumHandle<Imp, true> Clone() const {
        return TDIORefnumHandle<Imp, true>(this->m_imp ? CloneTD(this->m_imp.get()) : TDImpPtr(), 1);
    }
    // A read-only handle on the interned form; null for a null handle.
    TDIORefnumHandle<Imp, false> CheckIn() const
        requires kWritable
    {
        return TDIORefnumHandle<Imp, false>(this->m_imp ? CheckInTD(this->m_imp.get()) : TDImpPtr(), 1);
    }

private:
    static TDImpPtr Finish(TDImpPtr const& fresh) { return kWritable || !fresh ? fresh : CheckInTD(fresh.get()); }
    static TDImpPtr Made(char const* ioClass) {
        return Finish(TDImpPtr(new (std::nothrow) Imp(ioClass, gNullNameImpPtr, gNullTypedefImpPtr)));
    }
};

using TDRPictraRefnum = TDIORefnumHandle<TDPictraRefnumImp, false>;
using TDWPictraRefnum = TDIORefnumHandle<TDPictraRefnumImp, true>;
using TDRVisaRefnum = TDIORefnumHandle<TDVisaRefnumImp, false>;
using TDWVisaRefnum = TDIORefnumHandle<TDVisaRefnumImp, true>;
using TDRIVIRefnum = TDIORefnumHandle<TDIVIRefnumImp, false>;
using TDWIVIRefnum = TDIORefnumHandle<TDIVIRefnumImp, true>;

// Enters the IVI identity and kinds 11, 14 and 15 in the descriptor factory
// and both refnum factories.
void RegisterTDIORefnumKinds();
