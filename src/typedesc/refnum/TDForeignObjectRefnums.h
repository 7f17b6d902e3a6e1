// The refnums of foreign objects: .NET refnums (kind 24, ".NET Refnum"),
// whose identity names a .NET class, and automation refnums (kind 7,
// "ActiveX"), whose identity names an automation class by its GUIDs. Their
// data is the 32-bit refnum of every kind; two such types compare through
// their identities.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDAutoRIDo.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/refnum/TDDotNetRIDo.h"
#include "typedesc/refnum/TDRefnumHandles.h"
#include "typedesc/refnum/TDRefnumImp.h"

class TDDotNetRefnumImp final : public TDRefnumImp {
public:
    // A new identity of the parsed assembly name and the type name (either
    // may be null).
    TDDotNetRefnumImp(DNAssemblyName const* assembly, char const* typeName, TDNameImpPtr const& name,
                      TDTypedefImpPtr const& typedefAttr);
    TDDotNetRefnumImp(TDOMIdImpPtr const& rido, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDRefnumImp(rido, name, typedefAttr) {}
    // The identity read from the flat identity at 4 behind the wrappers.
    TDDotNetRefnumImp(TDIter flat, ZBContext* context, uint32_t version);

    // Null unless the flat descriptor is a .NET refnum whose identity builds.
    static TDImpPtr NewFromFlat(TDIter flat, ZBContext* context, uint32_t version) {
        return NewFlatRefnumOfKind<TDDotNetRefnumImp>(kDotNetRIDoKind, flat, context, version);
    }
    static bool Holds(TDImp const& td) { return td.IsDotNetRef(); }
    // Without type information, name or typedef.
    static TDImpPtr Blank();

    TDImpPtr NewInstance() const override;
    bool IsDotNetRef() const override { return true; }
    // 0x100 when an identity is missing; 0 against any .NET refnum under
    // 0x8 or 0x100, and for the same identity; else the identities
    // compared for refnums, relaxed under 0x2000.
    int32_t RefnumCmpTD(TDRefnumImp const* other, int32_t options) const override;
    // 1 when the identity holds type information; 0 otherwise.
    int32_t GetRIDoInfo() const;
    // The identity names a class: GetRIDoInfo.
    uint32_t GetRIDoClassWord() const override { return static_cast<uint32_t>(GetRIDoInfo()); }
};

class TDAutoRefnumImp final : public TDRefnumImp {
public:
    // The default automation identity.
    TDAutoRefnumImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr);
    TDAutoRefnumImp(int32_t hasGUIDs, _TDGUID const& a, _TDGUID const& b, _TDGUID const& c, int32_t aux1,
                    int32_t aux2, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr);
    TDAutoRefnumImp(TDOMIdImpPtr const& rido, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDRefnumImp(rido, name, typedefAttr) {}
    TDAutoRefnumImp(TDIter flat, ZBContext* context, uint32_t version);

    static TDImpPtr NewFromFlat(TDIter flat, ZBContext* context, uint32_t version) {
        return NewFlatRefnumOfKind<TDAutoRefnumImp>(kAutoRIDoKind, flat, context, version);
    }
    static bool Holds(TDImp const& td) { return td.IsAutoRef(); }
    // The default identity, no name, no typedef.
    static TDImpPtr Blank();

    TDImpPtr NewInstance() const override;
    bool IsAutoRef() const override { return true; }
    // 0x100 when an identity is missing, 0 for the same one, else the
    // identities' RIDoCmp whatever the options.
    int32_t RefnumCmpTD(TDRefnumImp const* other, int32_t options) const override;
    // The identity's GUID flag; 0 without identity.
    int32_t GetRIDoInfo() const;
    // The identity names a class: GetRIDoInfo.
    uint32_t GetRIDoClassWord() const override { return static_cast<uint32_t>(GetRIDoInfo()); }
};

// The handles of the two kinds: read-only ones hold interned descriptors,
// writable ones private ones.
template <class Imp, bool kWritable>
class TDForeignObjectRefnumHandle : public std::conditional_t<kWritable, TDWRefnum, TDRRefnum> {
    using Base = std::conditional_t<kWritable, TDWRefnum, TDRRefnum>;
    static constexpr bool kDotNet = std::is_same_v<Imp, TDDotNetRefnumImp>;
    using RIDo = std::conditional_t<kDotNet, TDDotNetRIDoHandle<kWritable>, TDAutoRIDoHandle<kWritable>>;

public:
    // The default descriptor of the kind.
    TDForeignObjectRefnumHandle() : Base(Finish(Imp::Blank()), 1) {}
    // Holds td when keep is nonzero, td is of the kind and, read-only,
    // interned or, writable, private; else null.
    TDForeignObjectRefnumHandle(TDImpPtr const& td, int32_t keep) : Base(td, keep && td && Imp::Holds(*td)) {}
    // Null unless the flat descriptor is a refnum of the kind.
    TDForeignObjectRefnumHandle(TDIter flat, uint32_t version)
        : Base(Finish(Imp::NewFromFlat(flat, nullptr, version)), 1) {}
    // A descriptor of the parsed assembly name and the type name.
    TDForeignObjectRefnumHandle(DNAssemblyName const* assembly, char const* typeName)
        requires kDotNet
        : Base(Finish(Fresh(assembly, typeName, gNullNameImpPtr, gNullTypedefImpPtr)), 1) {}
    // A descriptor of the assembly name text (parsed here; none when it
    // does not parse) and the type name.
    TDForeignObjectRefnumHandle(char const* assembly, char const* typeName)
        requires(kDotNet && !kWritable)
        : Base(Finish(OfAssemblyText(assembly, typeName)), 1) {}
    TDForeignObjectRefnumHandle(unsigned char const* assembly, unsigned char const* typeName)
        requires(kDotNet && !kWritable)
        : TDForeignObjectRefnumHandle(reinterpret_cast<char const*>(assembly),
                                      reinterpret_cast<char const*>(typeName)) {}
    // A descriptor of the GUID flag, GUIDs and words; a non-null name
    // (an empty one too) becomes its name.
    TDForeignObjectRefnumHandle(int32_t hasGUIDs, _TDGUID const& a, _TDGUID const& b, _TDGUID const& c, int32_t aux1,
                                int32_t aux2, unsigned char const* name)
        requires(!kDotNet)
        : Base(Finish(Fresh(hasGUIDs, a, b, c, aux1, aux2, NameOf(name), gNullTypedefImpPtr)), 1) {}
    // A private copy of the read-only handle's descriptor.
    explicit TDForeignObjectRefnumHandle(TDForeignObjectRefnumHandle<Imp, false> const& src)
        requires kWritable
        : Base(src.IsEmpty() ? TDImpPtr() : CloneTD(src.GetTDImpPtr().get()), 1) {}

    TDForeignObjectRefnumHandle<Imp, true> CloneTDW() const
        requires(!kWritable)
    {
        return TDForeignObjectRefnumHandle<Imp, true>(*this);
    }
    // 0 for a null handle.
    int32_t GetRIDoInfo() const { return Impl() ? Impl()->GetRIDoInfo() : 0; }
    // The identity of the kind; null for a null handle or identity.
    RIDo GetRIDo() const {
        if (!this->m_imp)
            return RIDo(TDOMIdImpPtr());
        return RIDo(Base::GetRIDo().GetTDOMIdImpPtr());
    }

private:
    Imp const* Impl() const { return static_cast<Imp const*>(this->m_imp.get()); }

    template <class... Args>
    static TDImpPtr Fresh(Args const&... args) {
        return TDImpPtr(new (std::nothrow) Imp(args...));
    }
    static TDImpPtr OfAssemblyText(char const* assembly, char const* typeName) {
        bool refused = false;
        TDDotNetAssembly const parsed(assembly, &refused);
        return Fresh(parsed.Get(), typeName, gNullNameImpPtr, gNullTypedefImpPtr);
    }
    static TDImpPtr Finish(TDImpPtr const& fresh) { return kWritable || !fresh ? fresh : CheckInTD(fresh.get()); }
    static TDNameImpPtr NameOf(unsigned char const* name) {
        if (!name)
            return gNullNameImpPtr;
        auto const length = static_cast<int32_t>(std::strlen(reinterpret_cast<char const*>(name)));
        return TDNameImpPtr(new (std::nothrow) TDNameImp(name, length));
    }
};

using TDRDotNetRefnum = TDForeignObjectRefnumHandle<TDDotNetRefnumImp, false>;
using TDWDotNetRefnum = TDForeignObjectRefnumHandle<TDDotNetRefnumImp, true>;
using TDRAutoRefnum = TDForeignObjectRefnumHandle<TDAutoRefnumImp, false>;
using TDWAutoRefnum = TDForeignObjectRefnumHandle<TDAutoRefnumImp, true>;

// Enters kinds 7 and 24 in the identity factories, the descriptor factory
// and both refnum factories.
void RegisterTDForeignObjectRefnumKinds();
