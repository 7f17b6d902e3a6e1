// User-defined identities (kinds 20, 21 and 29): a user-defined kind name
// beside the class name of the I/O base, both at most 255 bytes or none. The
// flat form writes the kind name first, the saved form the class first.
// Comparison asks the object managers about the registered classes.
#pragma once

#include <cstdint>

#include "typedesc/refnum/TDIORIDo.h"

class TDUserDefinedRIDoImp final : public TDIOBaseRIDoImp {
public:
    // Copies of both names (none for null, or for one longer than 255 bytes).
    TDUserDefinedRIDoImp(RIDoKind kind, char const* kindName, char const* ioClass);
    ~TDUserDefinedRIDoImp() override;

    // The identity of the flat identity at flat within [flat, end): the kind
    // name (always present, perhaps empty) at 2, then the class (none when
    // empty); null when either does not lie within end.
    static TDOMIdImpPtr NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version);
    // Of the kind, without names.
    static TDOMIdImpPtr ForSaved(RIDoKind kind);

    bool HasUserDefinedKind() const { return m_kindName.Has(); }
    char const* GetUserDefinedKind() const { return m_kindName.Get(); }
    // As SetIOClass, for the kind name.
    MgErr SetUserDefinedKind(char const* kindName);

    int32_t GetFlatTDSize(uint32_t version) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const override;
    uint32_t GetHashValue() const override;
    bool IsSameAs(TDOMIdImp const& other) const override;
    TDOMIdImpPtr CloneOrCheckOut() const override;
    TDOMIdImpPtr CheckIn() const override;
    uint8_t* MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const override;
    MgErr FlattenRIDoPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructRIDo(TDDataReader* reader) override;
    int32_t CompareForSorting(TDOMIdImp const* other) const override;
    bool IsUserDefinedRIDo() const override { return true; }
    int32_t RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const override;

    // 20, 21, 29 and 2000.
    static bool IsUserDefinedKind(uint32_t kind);

private:
    TDUserDefinedRIDoImp(unsigned short const* flat, uint32_t version) : TDIOBaseRIDoImp(flat, version) {}

    TDRIDoName m_kindName;
};

// The handle level of user-defined identities.
template <bool kWritable>
class TDUserDefinedRIDoLevel : public TDIOBaseRIDoLevel<kWritable> {
    using Base = TDIOBaseRIDoLevel<kWritable>;

public:
    using Base::Base;
    TDUserDefinedRIDoLevel() = default;

    bool HasUserDefinedKind() const { return UD() && UD()->HasUserDefinedKind(); }
    // Null for a null handle.
    char const* GetUserDefinedKind() const { return UD() ? UD()->GetUserDefinedKind() : nullptr; }
    // 42 for a null handle; else the identity's result.
    MgErr SetUserDefinedKind(char const* kindName) const
        requires kWritable
    {
        return UD() ? UD()->SetUserDefinedKind(kindName) : bogusError;
    }

private:
    TDUserDefinedRIDoImp* UD() const { return static_cast<TDUserDefinedRIDoImp*>(this->m_imp.get()); }
};

struct TDUserDefinedRIDoKind {
    static bool Holds(TDOMIdImp const& id) { return id.IsUserDefinedRIDo(); }
    // A new private identity of the kind (not checked) and names; null for a
    // name longer than 255 bytes or without memory.
    static TDOMIdImpPtr New(uint32_t kind, char const* kindName, char const* ioClass);
};

using TDRUserDefinedRIDo = TDTypedRIDo<TDUserDefinedRIDoKind, false, TDUserDefinedRIDoLevel>;
using TDWUserDefinedRIDo = TDTypedRIDo<TDUserDefinedRIDoKind, true, TDUserDefinedRIDoLevel>;

// Enters kinds 20, 21 and 29 in both identity factories.
void RegisterTDUserDefinedRIDoKinds();
