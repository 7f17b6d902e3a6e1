// The event-registration identity (kind 23): the ordered list of events an
// event-registration refnum type registers for. Two identities are the same
// when they list equal records in the same order; they compare alike when
// the records match position by position in code and type, whatever their
// kinds. The flat form is the kind, the body size, the count and the flat
// records; the saved form the kind, the count (uint32) and the saved
// records, whose types the writer has been given first.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "typedesc/refnum/TDEventRegRIDoInfo.h"
#include "typedesc/refnum/TDOMIdHandles.h"
#include "typedesc/refnum/TDOMIdImp.h"

inline constexpr RIDoKind kEventRegRIDoKind = 23;

using EventInfoList = std::vector<TDEventRegRIDoInfoImpPtr>;

class TDEventRegRIDoImp final : public TDOMIdImp {
public:
    TDEventRegRIDoImp() : TDOMIdImp(kEventRegRIDoKind) {}
    // One event, the record held as it is.
    explicit TDEventRegRIDoImp(TDEventRegRIDoInfoImpPtr const& record);
    explicit TDEventRegRIDoImp(EventInfoList const& events);
    ~TDEventRegRIDoImp() override;

    // The identity of the flat identity at flat within [flat, end); null
    // when the body size word, the count or a record reaches past the body
    // or end, the count is 0x8000 or more, or a record's type does not build.
    static TDOMIdImpPtr NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version);
    // An empty identity, whose saved body ConstructRIDo reads.
    static TDOMIdImpPtr ForSaved(RIDoKind kind);

    uint32_t GetEventCount() const { return static_cast<uint32_t>(m_events.size()); }
    // The listed record when its type is interned, else a fresh private copy
    // of it; null past the end.
    TDEventRegRIDoInfoImpPtr GetEvent(uint32_t index) const;
    // 1 for a null record, one without type, or an index out of range; 2
    // when a record with a private type cannot be copied or the list cannot
    // grow. A record whose type is interned is shared, others are copied.
    MgErr AddEvent(TDEventRegRIDoInfoImpPtr const& record);
    MgErr InsertEvent(TDEventRegRIDoInfoImpPtr const& record, uint32_t index);
    MgErr SetEvent(TDEventRegRIDoInfoImpPtr const& record, uint32_t index);
    // 1 for an index out of range.
    MgErr RemoveEvent(uint32_t index);
    MgErr RemoveAllEvents();

    int32_t GetFlatTDSize(uint32_t version) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const override;
    // 0x211, then rotl32(h + record hash, i) for the records i = 1, 2, ...
    uint32_t GetHashValue() const override;
    bool IsSameAs(TDOMIdImp const& other) const override;
    TDOMIdImpPtr CloneOrCheckOut() const override;
    TDOMIdImpPtr CheckIn() const override;
    uint8_t* MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const override;
    MgErr FlattenRIDoForSaving(TDDataWriter* writer) const override;
    MgErr FlattenRIDoPartsForSaving(TDDataWriter* writer) const override;
    // Appends the records read; the first record's error ends reading.
    MgErr ConstructRIDo(TDDataReader* reader) override;
    // By count, then record by record.
    int32_t CompareForSorting(TDOMIdImp const* other) const override;
    bool IsEventRegRIDo() const override { return true; }
    int32_t Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) override;
    // 0x40 for other counts or for records that differ under flag word 8;
    // then, when the flags have 0x2, the first difference under them.
    int32_t RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const override;

private:
    // The record to list: the caller's when its type is interned, else a
    // copy; *err the refusal.
    static TDEventRegRIDoInfoImpPtr Listed(TDEventRegRIDoInfoImpPtr const& record, MgErr* err);
    // A new identity of each record's clone or check-in; null when one fails.
    TDOMIdImpPtr Rebuilt(TDEventRegRIDoInfoImpPtr (TDEventRegRIDoInfoImp::*how)() const) const;

    EventInfoList m_events;
};

// The handle level of event-registration identities.
template <bool kWritable>
class TDEventRegRIDoLevel : public TDOMIdLevel<kWritable> {
    using Base = TDOMIdLevel<kWritable>;
    using Record = std::conditional_t<kWritable, TDWEventRegRIDoInfo, TDREventRegRIDoInfoConst>;

public:
    using Base::Base;
    TDEventRegRIDoLevel() = default;

    // 0 for a null handle.
    uint32_t GetEventCount() const { return Imp() ? Imp()->GetEventCount() : 0; }
    // The record at the index; kind 0, code 0 and no type past the end or
    // for a null handle.
    Record GetEvent(uint32_t index) const {
        if (TDEventRegRIDoInfoImpPtr const record = Imp() ? Imp()->GetEvent(index) : TDEventRegRIDoInfoImpPtr())
            return Record(record);
        return Record(0, 0, TDR());
    }
    // 1 for a null handle; else the identity's result.
    MgErr AddEvent(TDREventRegRIDoInfo const& record) const
        requires kWritable
    {
        return Imp() ? Imp()->AddEvent(record.GetImpPtr()) : mgArgErr;
    }
    MgErr InsertEvent(TDREventRegRIDoInfo const& record, uint32_t index) const
        requires kWritable
    {
        return Imp() ? Imp()->InsertEvent(record.GetImpPtr(), index) : mgArgErr;
    }
    MgErr SetEvent(TDREventRegRIDoInfo const& record, uint32_t index) const
        requires kWritable
    {
        return Imp() ? Imp()->SetEvent(record.GetImpPtr(), index) : mgArgErr;
    }
    MgErr RemoveEvent(uint32_t index) const
        requires kWritable
    {
        return Imp() ? Imp()->RemoveEvent(index) : mgArgErr;
    }
    MgErr RemoveAllEvents() const
        requires kWritable
    {
        return Imp() ? Imp()->RemoveAllEvents() : mgArgErr;
    }

private:
    TDEventRegRIDoImp* Imp() const { return static_cast<TDEventRegRIDoImp*>(this->m_imp.get()); }
};

struct TDEventRegRIDoKind {
    static bool Holds(TDOMIdImp const& id) { return id.IsEventRegRIDo(); }
    // A new private identity without events.
    static TDOMIdImpPtr New();
    // A new private identity holding the record; none for a null handle or
    // a record without type.
    static TDOMIdImpPtr New(TDREventRegRIDoInfo const& record);
};

using TDREventRegRIDo = TDTypedRIDo<TDEventRegRIDoKind, false, TDEventRegRIDoLevel>;

// The writable handle; made without arguments, a new identity without events.
class TDWEventRegRIDo : public TDTypedRIDo<TDEventRegRIDoKind, true, TDEventRegRIDoLevel> {
    using Base = TDTypedRIDo<TDEventRegRIDoKind, true, TDEventRegRIDoLevel>;

public:
    using Base::Base;
    TDWEventRegRIDo() : Base(TDEventRegRIDoKind::New()) {}
};

// Enters kind 23 in both identity factories.
void RegisterTDEventRegRIDoKind();
