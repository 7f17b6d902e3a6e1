// .NET identities (kind 24): the .NET class a refnum refers to, a type name
// and the assembly that defines it, held as the .NET layer's type-name
// record (or none). The flat form holds the assembly's full name and the
// type name as padded Pascal strings; the saved form the assembly-qualified
// name, or for data up to 0x08104008 the two Pascal strings.
#pragma once

#include <cstdint>

#include "typedesc/refnum/TDDotNetNames.h"
#include "typedesc/refnum/TDOMIdHandles.h"
#include "typedesc/refnum/TDOMIdImp.h"

inline constexpr RIDoKind kDotNetRIDoKind = 24;

class TDDotNetRIDoImp final : public TDOMIdImp {
public:
    // No type information.
    TDDotNetRIDoImp() : TDOMIdImp(kDotNetRIDoKind) {}
    // From an assembly name text and a type name; none when either is
    // missing or they do not make a record the forms carry. *refused tells that the
    // assembly name could not be parsed at all.
    TDDotNetRIDoImp(char const* assembly, char const* typeName, bool* refused);
    TDDotNetRIDoImp(DNAssemblyName const* assembly, char const* typeName);
    // A deep copy of the record; none for null and for a record the forms
    // cannot carry (names longer than a Pascal string, a type name that
    // the assembly-qualified name does not give back).
    explicit TDDotNetRIDoImp(DNTypeName const* typeInfo);

    // Null when the flat identity does not lie within end, announces names
    // without its marker, or holds an assembly name that cannot be parsed.
    static TDOMIdImpPtr NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version);
    static TDOMIdImpPtr ForSaved(RIDoKind kind);

    bool HasTypeInfo() const { return static_cast<bool>(m_typeInfo); }
    DNTypeName const* GetTypeInfo() const { return m_typeInfo.Get(); }
    DNAssemblyName const* GetAssemblyName() const { return m_typeInfo.Assembly(); }
    // 1 when exactly one is missing (an empty type name is), the record
    // kept; else the record of both, none when both are missing or it
    // cannot be built: 0.
    MgErr SetTypeInfo(DNAssemblyName const* assembly, char const* typeName);
    // 1 when has says otherwise than the record given, or the forms cannot
    // carry it; else a copy of it (none for null): 0.
    MgErr SetTypeInfo(int32_t has, DNTypeName const* typeInfo);

    int32_t GetFlatTDSize(uint32_t version) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const override;
    // 576 plus, with type information, the hash of the type name: the
    // equality ignores the case of the assembly's name and more.
    uint32_t GetHashValue() const override;
    bool IsSameAs(TDOMIdImp const& other) const override;
    TDOMIdImpPtr CloneOrCheckOut() const override;
    TDOMIdImpPtr CheckIn() const override;
    uint8_t* MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const override;
    MgErr FlattenRIDoPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructRIDo(TDDataReader* reader) override;
    // Without type information first, then the records' order.
    int32_t CompareForSorting(TDOMIdImp const* other) const override;
    bool IsDotNetRIDo() const override { return true; }
    // 0 when the same; else 0x10 under the flag 0x2, 0x40 otherwise.
    int32_t RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const override;

private:
    TDDotNetRIDoImp(unsigned short const* flat, uint32_t version) : TDOMIdImp(flat, version) {}

    // The two padded Pascal strings of the flat and the old saved forms.
    uint32_t PaddedNamesSize() const;
    MgErr ConstructOldRIDo(TDDataReader* reader);

    TDDotNetTypeInfo m_typeInfo;
};

// The queries and setters the .NET handles add.
template <bool kWritable>
class TDDotNetRIDoLevel : public TDOMIdLevel<kWritable> {
    using Base = TDOMIdLevel<kWritable>;

public:
    using Base::Base;
    TDDotNetRIDoLevel() = default;

    // False and null for a null handle.
    bool HasTypeInfo() const { return Imp() && Imp()->HasTypeInfo(); }
    DNTypeName const* GetAssemblyInfo() const { return Imp() ? Imp()->GetTypeInfo() : nullptr; }
    DNAssemblyName const* GetAssemblyName() const { return Imp() ? Imp()->GetAssemblyName() : nullptr; }
    // 42 for a null handle; else the identity's result.
    MgErr SetTypeInfo(DNAssemblyName const* assembly, char const* typeName) const
        requires kWritable
    {
        return Imp() ? Imp()->SetTypeInfo(assembly, typeName) : bogusError;
    }
    MgErr SetTypeInfo(int32_t has, DNTypeName const* typeInfo) const
        requires kWritable
    {
        return Imp() ? Imp()->SetTypeInfo(has, typeInfo) : bogusError;
    }

private:
    TDDotNetRIDoImp* Imp() const { return static_cast<TDDotNetRIDoImp*>(this->m_imp.get()); }
};

struct TDDotNetRIDoKind {
    static bool Holds(TDOMIdImp const& id) { return id.IsDotNetRIDo(); }
};

// The .NET identity handles; a default handle holds the identity without
// type information (interned for the read-only one, private for the
// writable one), so that it is never null.
template <bool kWritable>
class TDDotNetRIDoHandle : public TDTypedRIDo<TDDotNetRIDoKind, kWritable, TDDotNetRIDoLevel> {
    using Base = TDTypedRIDo<TDDotNetRIDoKind, kWritable, TDDotNetRIDoLevel>;

public:
    using Base::Base;
    TDDotNetRIDoHandle() : Base(DefaultRIDo()) {}

private:
    static TDOMIdImpPtr DefaultRIDo() {
        TDDotNetRIDoImp const fresh;
        return kWritable ? fresh.CloneOrCheckOut() : fresh.CheckIn();
    }
};

using TDRDotNetRIDo = TDDotNetRIDoHandle<false>;
using TDWDotNetRIDo = TDDotNetRIDoHandle<true>;

// Enters kind 24 in both identity factories.
void RegisterTDDotNetRIDoKind();
