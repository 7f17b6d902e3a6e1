// The handles through which code outside the identity classes holds
// identities: TDROMId, the root, with every query and comparison;
// TDROMIdConst, the base of the read-only handles, which hold interned
// identities; TDWOMId, the base of the writable handles, which hold private
// ones. Each holds one TDOMIdImpPtr; a copy shares the identity. The typed
// handle pairs of the identity classes are TDTypedRIDo.
#pragma once

#include <cstdint>
#include <type_traits>

#include "typedesc/refnum/TDOMIdImp.h"

class ZBContext;
class TDWOMId;

class TDROMId {
public:
    TDROMId() = default;
    // Holds the identity as it is.
    explicit TDROMId(TDOMIdImpPtr const& imp) : m_imp(imp) {}

    TDOMIdImpPtr const& GetTDOMIdImpPtr() const { return m_imp; }
    bool HasRIDo() const { return static_cast<bool>(m_imp); }
    bool IsNull() const { return !m_imp; }
    // 0 for a null handle.
    int32_t GetRIDoKind() const { return m_imp ? m_imp->GetRIDoKind() : 0; }
    // -1 for a null handle.
    int32_t GetFlatTDSize(uint32_t version) const { return m_imp ? m_imp->GetFlatTDSize(version) : -1; }
    // The flat form in a new pointer block (the caller's); null for a null
    // handle or without memory.
    uint8_t* NewFlatTD(uint32_t version) const;
    // Clears GetFlatTDSize bytes at the buffer, which must have room for
    // them, and writes the flat form there; null for a null buffer; the
    // buffer untouched for a null handle.
    uint8_t* MakeFlatTD(uint8_t* buffer, uint32_t version) const;

    // This identity's RIDoCmp against the other's (null when it holds none);
    // 0x100 for a null handle.
    int32_t RIDoCmp(TDROMId const& other, int32_t flags) const;
    int32_t RIDoCmp(TDROMId const& other) const { return RIDoCmp(other, 0); }
    int32_t RIDoCmpStrict(TDROMId const& other) const { return RIDoCmp(other, 4); }
    int32_t RIDoCmpForRefnum(TDROMId const& other, int32_t relaxed) const {
        return RIDoCmp(other, relaxed ? 3 : 1);
    }
    int32_t RIDoCmpFlags8(TDROMId const& other) const { return RIDoCmp(other, 8); }
    int32_t RIDoCmpFlags16(TDROMId const& other) const { return RIDoCmp(other, 16); }
    int32_t RIDoCmpFlags20(TDROMId const& other) const { return RIDoCmp(other, 20); }

#define TD_RIDO_FORWARD_PREDICATE(name) \
    bool name() const { return m_imp && m_imp->name(); }
    TD_RIDO_HANDLE_PREDICATES(TD_RIDO_FORWARD_PREDICATE)
    TD_RIDO_FORWARD_PREDICATE(IsZBObjZBTargetRIDo)
#undef TD_RIDO_FORWARD_PREDICATE

protected:
    TDOMIdImpPtr m_imp;
};

class TDROMIdConst : public TDROMId {
public:
    TDROMIdConst() = default;
    // Holds the identity as it is: no check-in, no kind test.
    explicit TDROMIdConst(TDOMIdImpPtr const& imp) : TDROMId(imp) {}
    // The interned identity of the flat identity at flat within [flat, end)
    // (the end of its flat descriptor): one of data older than 0x08002126 is
    // converted first (TDConvertedRIDo). Null when none can be built.
    TDROMIdConst(uint8_t const* flat, uint8_t const* end, ZBContext* context, uint32_t version);
    // The writable handle's identity checked in; a null one is reported.
    explicit TDROMIdConst(TDWOMId const& w);
};

class TDWOMId : public TDROMId {
public:
    TDWOMId() = default;
    explicit TDWOMId(TDOMIdImpPtr const& imp) : TDROMId(imp) {}
    // What NewRIDoFromFlat builds, private, old forms not converted.
    TDWOMId(uint8_t const* flat, uint8_t const* end, ZBContext* context, uint32_t version);
    // A private copy of the other handle's identity; null stays null.
    explicit TDWOMId(TDROMId const& r);
};

// The plain handle level of the typed handles.
template <bool kWritable>
using TDOMIdLevel = std::conditional_t<kWritable, TDWOMId, TDROMIdConst>;

// The typed handle pair of an identity class. Traits gives the class test
// `static bool Holds(TDOMIdImp const&)` and the builders
// `static TDOMIdImpPtr New(Args...)` of a new private identity from the
// class's own values (null when they make none); a class may also give
// `static TDOMIdImpPtr Interned(Args...)`, the interned identity of the
// values without a private one on the heap, for the read-only handle.
// Level<kWritable> is the handle level the pair stands on (the queries a
// class family adds): built from a TDOMIdImpPtr, holding it as it is.
template <class Traits, bool kWritable, template <bool> class Level = TDOMIdLevel>
class TDTypedRIDo : public Level<kWritable> {
    using Base = Level<kWritable>;
    using Other = TDTypedRIDo<Traits, !kWritable, Level>;

public:
    TDTypedRIDo() = default;
    // A new identity of the values, interned by the read-only handle.
    template <class... Args>
        requires requires(Args const&... args) { Traits::New(args...); }
    explicit TDTypedRIDo(Args const&... args) : Base(Made(args...)) {}
    // Holds the identity only when it is of the class.
    explicit TDTypedRIDo(TDOMIdImpPtr const& imp) : Base(Kept(imp)) {}
    // The read-only handle of a writable one holds its identity checked in,
    // the writable handle of a read-only one a private copy; kept when of
    // the class.
    explicit TDTypedRIDo(Other const& other) : Base(Kept(Convert(other.GetTDOMIdImpPtr()))) {}

private:
    template <class... Args>
    static TDOMIdImpPtr Made(Args const&... args) {
        if constexpr (!kWritable && requires { Traits::Interned(args...); })
            return Traits::Interned(args...);
        else
            return Finish(Traits::New(args...));
    }
    static TDOMIdImpPtr Kept(TDOMIdImpPtr const& imp) {
        return imp && Traits::Holds(*imp) ? imp : TDOMIdImpPtr();
    }
    static TDOMIdImpPtr Finish(TDOMIdImpPtr const& fresh) { return kWritable || !fresh ? fresh : fresh->CheckIn(); }
    static TDOMIdImpPtr Convert(TDOMIdImpPtr const& imp) {
        if (!imp)
            return imp;
        return kWritable ? imp->CloneOrCheckOut() : imp->CheckIn();
    }
};
