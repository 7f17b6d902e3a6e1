// Identities that name a session class: the I/O-base identity (the class
// name, at most 255 bytes, or none), the base of the I/O identity of image
// sessions (kind 11), VISA sessions (14) and event callbacks (27), of the
// user-defined identities and of the IVI identity. The flat and saved forms
// hold the class as a Pascal string padded to an even size.
#pragma once

#include <cstdint>

#include "typedesc/refnum/TDOMIdHandles.h"
#include "typedesc/refnum/TDOMIdImp.h"
#include "typedesc/refnum/TDRIDoName.h"

class TDIOBaseRIDoImp : public TDOMIdImp {
public:
    ~TDIOBaseRIDoImp() override;

    bool HasIOClass() const { return m_class.Has(); }
    char const* GetIOClass() const { return m_class.Get(); }
    // A copy of the class, none for null: 0; 1 for more than 255 bytes (the
    // class unchanged); 2 without memory (the class then none).
    MgErr SetIOClass(char const* ioClass);
    TDRIDoName const& IOClass() const { return m_class; }

    // 2 plus the padded class.
    int32_t GetFlatTDSize(uint32_t version) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const override;
    uint32_t GetHashValue() const override;
    // The kinds, whether there is a class, and its bytes (case counts).
    bool IsSameAs(TDOMIdImp const& other) const override;
    MgErr FlattenRIDoPartsForSaving(TDDataWriter* writer) const override;
    // An empty class read is a present empty class; the reader's error.
    MgErr ConstructRIDo(TDDataReader* reader) override;
    // Without a class first, then the classes byte-wise.
    int32_t CompareForSorting(TDOMIdImp const* other) const override;
    bool IsIOBaseRIDo() const override { return true; }

protected:
    // The class copied; a longer one than the forms hold, or one that
    // cannot be copied, gives none.
    TDIOBaseRIDoImp(RIDoKind kind, char const* ioClass);
    explicit TDIOBaseRIDoImp(RIDoKind kind) : TDOMIdImp(kind) {}
    TDIOBaseRIDoImp(unsigned short const* flat, uint32_t version) : TDOMIdImp(flat, version) {}

    // The hash of the base and the class.
    uint32_t BaseHash() const;
    // The class of a flat form read, none for an empty one (also one that
    // begins with a zero byte).
    MgErr SetFlatIOClass(uint8_t const* text, uint32_t length);

private:
    TDRIDoName m_class;
};

class TDIOOMIdImp final : public TDIOBaseRIDoImp {
public:
    TDIOOMIdImp(RIDoKind kind, char const* ioClass) : TDIOBaseRIDoImp(kind, ioClass) {}

    // The identity of the flat identity at flat within [flat, end) (the
    // class at 2); null when its class does not lie within end.
    static TDOMIdImpPtr NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version);
    // Of the kind, without a class.
    static TDOMIdImpPtr ForSaved(RIDoKind kind);

    TDOMIdImpPtr CloneOrCheckOut() const override;
    TDOMIdImpPtr CheckIn() const override;
    uint8_t* MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const override;
    bool IsIOOMId() const override { return true; }
    // The classes ignoring case: 0 when equal; else, with flag bit 2, 0x10
    // when this class is a parent of the other's, 0x40 otherwise.
    int32_t RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const override;

private:
    TDIOOMIdImp(unsigned short const* flat, uint32_t version) : TDIOBaseRIDoImp(flat, version) {}
};

// The handle level of the I/O-base identities.
template <bool kWritable>
class TDIOBaseRIDoLevel : public TDOMIdLevel<kWritable> {
    using Base = TDOMIdLevel<kWritable>;

public:
    using Base::Base;
    TDIOBaseRIDoLevel() = default;

    bool HasIOClass() const { return Imp() && Imp()->HasIOClass(); }
    // Null for a null handle.
    char const* GetIOClass() const { return Imp() ? Imp()->GetIOClass() : nullptr; }
    // 42 for a null handle; else the identity's result.
    MgErr SetIOClass(char const* ioClass) const
        requires kWritable
    {
        return Imp() ? Imp()->SetIOClass(ioClass) : bogusError;
    }

protected:
    TDIOBaseRIDoImp* Imp() const { return static_cast<TDIOBaseRIDoImp*>(this->m_imp.get()); }
};

struct TDIOBaseRIDoKind {
    static bool Holds(TDOMIdImp const& id) { return id.IsIOBaseRIDo(); }
};

struct TDIOOMIdKind {
    static bool Holds(TDOMIdImp const& id) { return id.IsIOOMId(); }
    // A new private identity of the kind (not checked) and class; null for
    // a class longer than 255 bytes or without memory.
    static TDOMIdImpPtr New(uint32_t kind, char const* ioClass);
};

using TDRIOBaseRIDo = TDTypedRIDo<TDIOBaseRIDoKind, false, TDIOBaseRIDoLevel>;
using TDWIOBaseRIDo = TDTypedRIDo<TDIOBaseRIDoKind, true, TDIOBaseRIDoLevel>;
using TDRIOOMId = TDTypedRIDo<TDIOOMIdKind, false, TDIOBaseRIDoLevel>;
using TDWIOOMId = TDTypedRIDo<TDIOOMIdKind, true, TDIOBaseRIDoLevel>;

// Enters kinds 11, 14 and 27 in both identity factories.
void RegisterTDIOOMIdKinds();
