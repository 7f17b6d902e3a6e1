// Automation identities (kind 7): the automation class a refnum refers to,
// named by up to three GUIDs filed under the keys 1, 2 and 4, a flag that
// claims them and two auxiliary words (-1: absent).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "typedesc/refnum/TDGUID.h"
#include "typedesc/refnum/TDOMIdHandles.h"
#include "typedesc/refnum/TDOMIdImp.h"

inline constexpr RIDoKind kAutoRIDoKind = 7;

// At most one GUID under each of the keys 1, 2 and 4, visited by key.
class GUIDTable {
public:
    static constexpr std::array<int32_t, 3> kKeys{1, 2, 4};

    // False for a key other than 1, 2 and 4.
    static bool IsKey(int32_t key) { return Slot(key) < kKeys.size(); }
    bool Has(int32_t key) const { return IsKey(key) && m_guids[Slot(key)].has_value(); }
    // mEmptyGUID when the key holds none.
    _TDGUID Get(int32_t key) const { return Has(key) ? *m_guids[Slot(key)] : mEmptyGUID; }
    // Replaces what the key holds; false for another key.
    bool Set(int32_t key, _TDGUID const& guid);
    uint32_t Count() const;
    bool Empty() const { return Count() == 0; }

private:
    static uint32_t Slot(int32_t key) { return key == 1 ? 0 : key == 2 ? 1 : key == 4 ? 2 : 3; }

    std::array<std::optional<_TDGUID>, 3> m_guids;
};

class TDAutoRIDoImp final : public TDOMIdImp {
public:
    // Flag 0, no GUIDs, both words -1.
    TDAutoRIDoImp() : TDOMIdImp(kAutoRIDoKind) {}
    TDAutoRIDoImp(int32_t hasGUIDs, GUIDTable const& guids, int32_t aux1, int32_t aux2);
    // a under key 4, c under key 1, b under key 2 unless it is empty.
    TDAutoRIDoImp(int32_t hasGUIDs, _TDGUID const& a, _TDGUID const& b, _TDGUID const& c, int32_t aux1,
                  int32_t aux2);

    // The identity of the flat identity at flat within [flat, end); null
    // when its part does not lie within end or holds a GUID under another
    // key than 1, 2 and 4.
    static TDOMIdImpPtr NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version);
    static TDOMIdImpPtr ForSaved(RIDoKind kind);

    int32_t GetHasGUIDs() const { return m_hasGUIDs; }
    void SetHasGUIDs(int32_t hasGUIDs);
    int32_t GetAuxWord1() const { return m_auxWord1; }
    int32_t GetAuxWord2() const { return m_auxWord2; }
    void SetAuxWord1(int32_t word);
    void SetAuxWord2(int32_t word);
    bool HasGUID(int32_t key) const { return m_guids.Has(key); }
    _TDGUID GetGUID(int32_t key) const { return m_guids.Get(key); }
    // 1 for a key other than 1, 2 and 4; else the GUID replaces the key's
    // and the flag is set: 0. The cached hash is cleared either way.
    MgErr SetGUID(int32_t key, _TDGUID const& guid);

    int32_t GetFlatTDSize(uint32_t version) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const override;
    uint32_t GetHashValue() const override;
    bool IsSameAs(TDOMIdImp const& other) const override;
    TDOMIdImpPtr CloneOrCheckOut() const override;
    TDOMIdImpPtr CheckIn() const override;
    uint8_t* MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const override;
    // The words only when the flag is set.
    MgErr FlattenRIDoPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructRIDo(TDDataReader* reader) override;
    // The flag and the words ascending, then the GUIDs descending.
    int32_t CompareForSorting(TDOMIdImp const* other) const override;
    bool IsAutoRIDo() const override { return true; }
    // 0 when the diagram layer finds both alike; else 0x40 when both claim
    // GUIDs, 2 when either does not.
    int32_t RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const override;

private:
    TDAutoRIDoImp(unsigned short const* flat, uint32_t version) : TDOMIdImp(flat, version) {}

    // How many of the words the flat part holds: the last one written is
    // not -1, so that a word after an absent one keeps its place.
    uint32_t FlatWordCount() const;

    int32_t m_hasGUIDs = 0;
    GUIDTable m_guids;
    int32_t m_auxWord1 = -1;
    int32_t m_auxWord2 = -1;
};

// The queries and setters the automation handles add.
template <bool kWritable>
class TDAutoRIDoLevel : public TDOMIdLevel<kWritable> {
    using Base = TDOMIdLevel<kWritable>;

public:
    using Base::Base;
    TDAutoRIDoLevel() = default;

    // 0, -1, -1 and mEmptyGUID for a null handle.
    int32_t GetHasGUIDs() const { return Imp() ? Imp()->GetHasGUIDs() : 0; }
    int32_t GetAuxWord1() const { return Imp() ? Imp()->GetAuxWord1() : -1; }
    int32_t GetAuxWord2() const { return Imp() ? Imp()->GetAuxWord2() : -1; }
    _TDGUID GetGUID(int32_t key) const { return Imp() ? Imp()->GetGUID(key) : mEmptyGUID; }
    _TDGUID GetGUID1() const { return GetGUID(1); }
    _TDGUID GetGUID2() const { return GetGUID(2); }
    _TDGUID GetGUID4() const { return GetGUID(4); }

    // 42 for a null handle; else 0 (SetGUID: its result).
    MgErr SetHasGUIDs(int32_t v) const
        requires kWritable
    {
        return Apply(&TDAutoRIDoImp::SetHasGUIDs, v);
    }
    MgErr SetAuxWord1(int32_t v) const
        requires kWritable
    {
        return Apply(&TDAutoRIDoImp::SetAuxWord1, v);
    }
    MgErr SetAuxWord2(int32_t v) const
        requires kWritable
    {
        return Apply(&TDAutoRIDoImp::SetAuxWord2, v);
    }
    MgErr SetGUID(int32_t key, _TDGUID const& guid) const
        requires kWritable
    {
        return Imp() ? Imp()->SetGUID(key, guid) : bogusError;
    }

private:
    TDAutoRIDoImp* Imp() const { return static_cast<TDAutoRIDoImp*>(this->m_imp.get()); }
    MgErr Apply(void (TDAutoRIDoImp::*set)(int32_t), int32_t v) const {
        if (!Imp())
            return bogusError;
        (Imp()->*set)(v);
        return mgNoErr;
    }
};

struct TDAutoRIDoKind {
    static bool Holds(TDOMIdImp const& id) { return id.IsAutoRIDo(); }
    static TDOMIdImpPtr New(int32_t hasGUIDs, _TDGUID const& a, _TDGUID const& b, _TDGUID const& c, int32_t aux1,
                            int32_t aux2);
};

// The automation identity handles; a default handle holds the default
// identity (interned for the read-only one, private for the writable one).
template <bool kWritable>
class TDAutoRIDoHandle : public TDTypedRIDo<TDAutoRIDoKind, kWritable, TDAutoRIDoLevel> {
    using Base = TDTypedRIDo<TDAutoRIDoKind, kWritable, TDAutoRIDoLevel>;

public:
    using Base::Base;
    TDAutoRIDoHandle() : Base(DefaultRIDo()) {}

private:
    static TDOMIdImpPtr DefaultRIDo() {
        TDAutoRIDoImp const fresh;
        return kWritable ? fresh.CloneOrCheckOut() : fresh.CheckIn();
    }
};

using TDRAutoRIDo = TDAutoRIDoHandle<false>;
using TDWAutoRIDo = TDAutoRIDoHandle<true>;

// Enters kind 7 in both identity factories.
void RegisterTDAutoRIDoKind();
