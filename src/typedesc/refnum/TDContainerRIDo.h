// Container identities: the identity of a refnum kind that carries a data
// type (datalog 1, notifier 17, queue 18, user event 25, FIFO 33; the object
// reference builds on the base). The contained type takes part in hashing,
// equality, ordering, the flat form (the kind word, then the type's whole
// flat descriptor) and the saved form (the kind, a present flag, the type's
// record index). An interned identity holds an interned type.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/refnum/TDOMIdHandles.h"
#include "typedesc/refnum/TDOMIdImp.h"

// The flat void descriptor (size 4, flags 0, code 0): written in place of a
// missing contained type in data of 0x08002126 and older.
inline constexpr uint8_t kFlatVoidPlaceholder[] = {0x00, 0x04, 0x00, 0x00};

class TDContainerRIDoBaseImp : public TDOMIdImp {
public:
    ~TDContainerRIDoBaseImp() override;

    // The contained type when it is interned, a private copy of a private
    // one; null without one.
    TDImpPtr GetContainedTDImpPtr() const;
    // The type itself, for reading; null without one.
    TDImp const* ContainedTD() const { return m_td.get(); }
    // 1 for a null type and 2 when a private one cannot be copied, the type
    // unchanged; an interned type is shared, a private one copied. The hash
    // is dropped in every case.
    MgErr SetContainedTD(TDImpPtr const& td);
    void ClearContainedTD();
    // Gives the Booleans of the contained type the 16-bit form (target
    // nonzero) or the plain one, in place; 1 when anything changed. An
    // interned type is left as it is (reported).
    int32_t ConvertBooleanContainedTD(int32_t target);
    // Give the fresh identity a private copy, or the interned form, of the
    // contained type; false when it cannot be made.
    bool MemberCloneOrCheckOut(TDOMIdImpPtr const& copy) const;
    bool MemberCheckIn(TDOMIdImpPtr const& copy) const;

    // 2 plus the type's flat size; a missing type at kRIDoFormVersion or
    // older counts the 4-byte void placeholder written in its place.
    int32_t GetFlatTDSize(uint32_t version) const override;
    // The kind, the flag and the index; the type's own record too, which
    // this registers with the writer, when the writer does not know it yet.
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const override;
    uint32_t GetHashValue() const override;
    bool IsSameAs(TDOMIdImp const& other) const override;
    // The type's; 0 without one. A shared type is replaced by a private
    // copy, never changed; the hash goes unless queryOnly.
    int32_t UnephemeralizeTD(int32_t queryOnly) override;
    uint8_t* MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const override;
    // The type's record when the writer does not have it, registered.
    MgErr FlattenRIDoForSaving(TDDataWriter* writer) const override;
    MgErr FlattenRIDoPartsForSaving(TDDataWriter* writer) const override;
    // 42 when the flag says present and the index names no record.
    MgErr ConstructRIDo(TDDataReader* reader) override;
    int32_t DefinedType(int32_t n) const override;
    int32_t CompareForSorting(TDOMIdImp const* other) const override;
    bool IsContainerBaseRIDo() const override { return true; }
    int32_t Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) override;

protected:
    // Shares the type, checked in or not.
    TDContainerRIDoBaseImp(RIDoKind kind, TDImpPtr const& td) : TDOMIdImp(kind), m_td(td) {}
    // The kind of the flat identity; the type is read by ReadFlatContainedTD.
    TDContainerRIDoBaseImp(unsigned short const* flat, uint32_t version) : TDOMIdImp(flat, version) {}

    // The type whose flat descriptor starts at at, within [at, end): 2 bytes
    // further on when the word at at is 0 to 3; none when no whole
    // descriptor is there. Built through the descriptor factory, which bounds
    // the nesting; false when the bytes are a descriptor that does not build.
    bool ReadFlatContainedTD(uint8_t const* at, uint8_t const* end, uint32_t version);

private:
    bool GiveContainedTD(TDOMIdImpPtr const& copy, TDImpPtr (*how)(TDImp const*)) const;

    TDImpPtr m_td;
};

class TDContainerRIDoImp final : public TDContainerRIDoBaseImp {
public:
    // Any kind: the handles restrict it.
    TDContainerRIDoImp(RIDoKind kind, TDImpPtr const& td) : TDContainerRIDoBaseImp(kind, td) {}

    // The identity of the flat identity at flat within [flat, end); null
    // when its type is there but does not build.
    static TDOMIdImpPtr NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version);
    // The empty identity of the kind whose saved body ConstructRIDo reads.
    static TDOMIdImpPtr ForSaved(RIDoKind kind);

    TDOMIdImpPtr CloneOrCheckOut() const override;
    TDOMIdImpPtr CheckIn() const override;
    bool IsContainerRIDo() const override { return true; }
    // The type's DefinedType(0); false without one.
    bool IsDataLogFileRefType() const override;
    // The types compared with option 8 when both have one, else 0x40.
    int32_t RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const override;

    // 1, 17, 18 and 25: the kinds the handles build from a kind and a type.
    static bool IsHandleKind(uint32_t kind);

private:
    TDContainerRIDoImp(unsigned short const* flat, uint32_t version) : TDContainerRIDoBaseImp(flat, version) {}
};

// The container handle level: the contained type and, writable, its setters.
template <bool kWritable>
class TDContainerRIDoLevel : public TDOMIdLevel<kWritable> {
    using Base = TDOMIdLevel<kWritable>;

public:
    using Base::Base;
    TDContainerRIDoLevel() = default;

    // The contained type the handle's kind keeps: read-only, an interned
    // one; writable, the private copy of a private one. Null otherwise.
    TDR GetContainedTD() const {
        TDImpPtr const td = Imp() ? Imp()->GetContainedTDImpPtr() : TDImpPtr();
        if constexpr (kWritable)
            return TDW(td, 1);
        else
            return TDRConst(td, 1);
    }
    // 42 for a null handle; else the identity's result.
    MgErr SetContainedTD(TDR const& td) const
        requires kWritable
    {
        return Imp() ? Imp()->SetContainedTD(td.GetTDImpPtr()) : bogusError;
    }
    MgErr ClearContainedTD() const
        requires kWritable
    {
        if (!Imp())
            return bogusError;
        Imp()->ClearContainedTD();
        return mgNoErr;
    }

private:
    TDContainerRIDoBaseImp* Imp() const { return static_cast<TDContainerRIDoBaseImp*>(this->m_imp.get()); }
};

struct TDContainerRIDoBaseKind {
    static bool Holds(TDOMIdImp const& id) { return id.IsContainerBaseRIDo(); }
};

struct TDContainerRIDoKind {
    static bool Holds(TDOMIdImp const& id) { return id.IsContainerRIDo(); }
    // A new private identity of a handle kind and the type; null for
    // another kind.
    static TDOMIdImpPtr New(RIDoKind kind, TDR const& td);
};

using TDRContainerRIDoBase = TDTypedRIDo<TDContainerRIDoBaseKind, false, TDContainerRIDoLevel>;
using TDWContainerRIDoBase = TDTypedRIDo<TDContainerRIDoBaseKind, true, TDContainerRIDoLevel>;
using TDRContainerRIDo = TDTypedRIDo<TDContainerRIDoKind, false, TDContainerRIDoLevel>;
using TDWContainerRIDo = TDTypedRIDo<TDContainerRIDoKind, true, TDContainerRIDoLevel>;

// Enters kinds 1, 17, 18, 25 and 33 in both identity factories.
void RegisterTDContainerRIDoKinds();
