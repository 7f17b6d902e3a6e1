// The identity of IVI session refnums (kind 15): an I/O-base identity whose
// class is the IVI class ("IVI" by default) with an ordered list of sub-type
// records. The identity owns private copies of its records: every record put
// in is copied, and every record handed out is a copy.
//
// Flat part: kind, one byte L (the bytes after it), the class as a Pascal
// string, one count byte, the records. An older part holds the kind and the
// class at 2 only; the two are told apart by the bytes at 2 and 3 taken as
// signed bytes, so parts of 128 bytes or more are not written: an identity
// without records whose class is too long for one is written in the older
// layout when that reads back, and not at all otherwise. Nor is one with a
// record before the last whose identity is a container identity without a
// type.
#pragma once

#include <cstdint>
#include <vector>

#include "typedesc/refnum/TDIORIDo.h"
#include "typedesc/refnum/TDIVISubType.h"

class ZBContext;

class TDIVIOMIdImp final : public TDIOBaseRIDoImp {
public:
    static constexpr RIDoKind kKind = 15;
    static constexpr char kDefaultClass[] = "IVI";

    // The class copied ("IVI" for null), no records.
    explicit TDIVIOMIdImp(char const* ioClass);
    ~TDIVIOMIdImp() override;

    // The identity of the flat part at flat within [flat, end), in either
    // layout; null when a length, the count or a record reaches past the
    // part's end or end, a record does not build, the parts nest too
    // deeply, or what is read cannot be written back.
    static TDOMIdImpPtr NewFromFlat(unsigned short const* flat, uint8_t const* end, ZBContext* context,
                                    uint32_t version);
    // "IVI" without records, for the saved body to fill.
    static TDOMIdImpPtr ForSaved(RIDoKind kind);
    // A new private identity of exactly this class (none for null) without
    // records; null without memory or for a class longer than 255 bytes.
    static TDOMIdImpPtr New(char const* ioClass);

    uint32_t GetSubTypeCount() const { return static_cast<uint32_t>(m_subTypes.size()); }
    // Each stores a private copy of the record: 0; 1 for a null record, one
    // without identity or an index out of range (insert: above the count;
    // set: not below it); 2 when the copy cannot be made.
    MgErr AddSubType(TDIVISubTypeImpPtr const& record);
    MgErr InsertSubType(TDIVISubTypeImpPtr const& record, uint32_t index);
    MgErr SetSubType(TDIVISubTypeImpPtr const& record, uint32_t index);
    // A private copy of the record at the index; null for another index.
    TDIVISubTypeImpPtr GetSubType(uint32_t index) const;
    // 0; 1 for an index not below the count.
    MgErr RemoveSubType(uint32_t index);
    MgErr RemoveAllSubTypes();

    // The base's size, 2, and the records' flat sizes (the base's alone in
    // the older layout); -1 when a record's is negative.
    int32_t GetFlatTDSize(uint32_t version) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const override;
    uint32_t GetHashValue() const override;
    bool IsSameAs(TDOMIdImp const& other) const override;
    TDOMIdImpPtr CloneOrCheckOut() const override;
    TDOMIdImpPtr CheckIn() const override;
    // Null also for a part that would take 128 bytes or more.
    uint8_t* MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const override;
    MgErr FlattenRIDoForSaving(TDDataWriter* writer) const override;
    // 1 for more records than an int16 counts.
    MgErr FlattenRIDoPartsForSaving(TDDataWriter* writer) const override;
    // A negative count reads as none; 2 for a record whose identity does
    // not read, also when the records nest too deeply.
    MgErr ConstructRIDo(TDDataReader* reader) override;
    // The counts, then the records in order; the classes take no part.
    int32_t CompareForSorting(TDOMIdImp const* other) const override;
    bool IsIVIOMId() const override { return true; }
    // The classes ignoring case: 0 or 0x40.
    int32_t RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const override;

private:
    TDIVIOMIdImp(unsigned short const* flat, uint32_t version) : TDIOBaseRIDoImp(flat, version) {}
    // The byte L of the flat part; -1 when a record cannot be written.
    int64_t FlatPartLength(uint32_t version) const;
    // No records and a class too long for the part, which the older layout
    // holds so that it reads back.
    bool WritesOlderLayout() const;
    // Every record but the last ends where the reader takes it to: a
    // container identity without a type writes its kind word alone, which
    // the reader cannot tell from a type in the bytes that follow.
    bool RecordsDelimited() const;
    bool FlatWritable(uint32_t version) const;
    // Reads the records of the flat part in [p, partEnd).
    bool ReadFlatSubTypes(uint8_t const* p, uint32_t count, uint8_t const* partEnd, ZBContext* context,
                          uint32_t version);
    MgErr PutSubType(TDIVISubTypeImpPtr const& record, uint32_t index, bool replace);

    std::vector<TDIVISubTypeImpPtr> m_subTypes;
};

// The handle level of IVI identities.
template <bool kWritable>
class TDIVIOMIdLevel : public TDIOBaseRIDoLevel<kWritable> {
    using Base = TDIOBaseRIDoLevel<kWritable>;

public:
    using Base::Base;
    TDIVIOMIdLevel() = default;

    // 0 for a null handle.
    uint32_t GetSubTypeCount() const { return IVI() ? IVI()->GetSubTypeCount() : 0; }
    // A copy of the record at the index; for another index or a null
    // handle, a record of code 0 with the basic identity of kind 0.
    TDIVISubTypeHandle<kWritable> GetSubType(uint32_t index) const;
    // The identity's operation; 42 for a null handle.
    MgErr AddSubType(TDRIVISubType const& record) const
        requires kWritable
    {
        return IVI() ? IVI()->AddSubType(record.GetTDIVISubTypeImpPtr()) : bogusError;
    }
    MgErr InsertSubType(TDRIVISubType const& record, uint32_t index) const
        requires kWritable
    {
        return IVI() ? IVI()->InsertSubType(record.GetTDIVISubTypeImpPtr(), index) : bogusError;
    }
    MgErr SetSubType(TDRIVISubType const& record, uint32_t index) const
        requires kWritable
    {
        return IVI() ? IVI()->SetSubType(record.GetTDIVISubTypeImpPtr(), index) : bogusError;
    }
    MgErr RemoveSubType(uint32_t index) const
        requires kWritable
    {
        return IVI() ? IVI()->RemoveSubType(index) : bogusError;
    }
    MgErr RemoveAllSubTypes() const
        requires kWritable
    {
        return IVI() ? IVI()->RemoveAllSubTypes() : bogusError;
    }

private:
    TDIVIOMIdImp* IVI() const { return static_cast<TDIVIOMIdImp*>(this->m_imp.get()); }
};

struct TDIVIOMIdKind {
    static bool Holds(TDOMIdImp const& id) { return id.IsIVIOMId(); }
    // A new private identity of the class ("IVI" for null) without records.
    static TDOMIdImpPtr New(char const* ioClass);
};

using TDRIVIOMId = TDTypedRIDo<TDIVIOMIdKind, false, TDIVIOMIdLevel>;
using TDWIVIOMId = TDTypedRIDo<TDIVIOMIdKind, true, TDIVIOMIdLevel>;

// Enters kind 15 in both identity factories; the record dictionary joins
// the purge of the type dictionaries.
void RegisterTDIVIOMIdKind();
