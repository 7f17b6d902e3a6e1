// The string-family base descriptor: strings (0x30), paths (0x32), pictures
// (0x33), I/O name tags (0x37) and substrings (0x3F). Each carries a 32-bit
// size word:
//
//   0xFFFFFFFF               unbounded: the datum grows as needed
//   0 to 0x7FFFFFFF          bounded to N = the word
//   0x80000000 to 0xFFFFFFFE fixed to N = word & 0x7FFFFFFF
//
// The word is part of the flat form (at 4 behind the typedef wrappers), the
// saved form (an int32 after the common parts), the hash (added) and the
// identity. The datum is one handle slot (sizeof(void*) bytes) holding a
// long string or null; a bounded or fixed datum, once allocated, is exactly
// N + 4 bytes. Paths and substrings replace the data operations.
#pragma once

#include <cstdint>
#include <new>

#include "manager/report/LStr.h"
#include "typedesc/core/descriptor/TD.h"

inline constexpr char kTDStringBaseModule[] = "typedesc/TDStringBase";
inline constexpr uint32_t kTDUnboundedSize = 0xFFFFFFFF;

class TDStringBaseImp : public TDImp {
public:
    TDStringBaseImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr, uint32_t sizeWord);
    // The size word at 4 of the descriptor behind the typedef wrappers.
    TDStringBaseImp(TDIter flat, uint32_t version);

    int32_t GetSizeField() const override { return static_cast<int32_t>(m_sizeWord); }
    // Only on a private descriptor; clears the cached hash.
    void SetSizeField(uint32_t sizeWord);

    uint32_t GetFlatTDSize(uint32_t version) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    // The common hash plus the size word.
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    // The common step, then the size word.
    void MemberCloneOrCheckOut(TDImpPtr& copy) const override;
    void MemberCheckIn(TDImpPtr& copy) const override;
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t version) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    // Reads the size word.
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t DataSizeCore(int32_t) const override { return static_cast<int32_t>(sizeof(void*)); }
    // fill 0 clears the slot first; otherwise a slot holding a handle is
    // kept. An unbounded, bound-0 or fixed-0 datum then stays null for fill
    // 0; else a zeroed handle of N + 4 bytes is stored, count N when fixed.
    // 2 without memory, the slot null.
    MgErr InflateDefData(void* data, int32_t fill) const override;
    // The bytes given back: release disposes the handle; else an unbounded
    // datum is cut to 4 bytes, a bounded one gets count 0, a fixed one stays.
    int32_t DeflateData(void* start, void* end, int32_t release) const override;
    int32_t DataShape(ShapeType) const override { return 2; }
    // Mode 0 disposes an unbounded handle larger than 4 bytes; its size.
    int32_t ShrinkData(void* start, void* end, int32_t mode) const override;
    // Per datum a big-endian int32 length L and L bytes: unbounded data take
    // L bytes, bounded ones min(L, N), fixed ones N (zero-filled). A length
    // above 0x200000 that is negative or more than the input still holds
    // gives 116 without allocating; 2 from the memory manager becomes 1156.
    // A null data pointer skips every datum. The bytes consumed.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    // CopyLStr, or CopyBndFixString with this size word.
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    // Into a datum of the same code, or between string and tag; refused
    // with a report otherwise. The destination's size word decides the copy.
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    MgErr ResetToDefaultData(void* data) const override;
    // The size words compared signed.
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsStringBase() const override { return true; }

protected:
    bool IsUnbounded() const { return m_sizeWord == kTDUnboundedSize; }
    bool IsFixed() const { return static_cast<int32_t>(m_sizeWord) < -1; }
    // The bound or fixed length; meaningless when unbounded.
    uint32_t Limit() const { return m_sizeWord & 0x7FFFFFFF; }
    // The bytes a kind's parts take in the flat and saved forms behind the
    // header: the size word here; kinds with more parts add theirs.
    virtual uint32_t FlatPartsSize(uint32_t version) const;
    virtual int32_t SavedPartsSize(TDDataWriter* writer) const;
    // The copy of string data into a datum of a string-family type, whose
    // size word decides between CopyLStr and CopyBndFixString.
    static MgErr CopyStringInto(TDImp const* dst, LStrHandle src, void* dstData);
    // A new descriptor of the family class Other with this size word,
    // attributes and whole flags word (checked in when this one is), in no
    // dictionary.
    template <class Other>
    TDImpPtr MakeSibling() const {
        auto* const made = new (std::nothrow) Other(m_name, m_typedef, m_sizeWord);
        TDImpPtr held(made);
        if (made)
            made->TakeFlagsOf(*this);
        return held;
    }
    void TakeFlagsOf(TDStringBaseImp const& from) {
        m_flags = from.m_flags;
        InvalidateHash();
    }

private:
    uint32_t m_sizeWord;
};

// The type comparison of strings and substrings: the option bits 0x10
// (ignore other bounds) and 0x100 (notifiers and queues match) are read.
int32_t StringCmpTD(TDImp const* self, TDImp const* other, int32_t options);
// The type comparison of pictures and paths: 256 for another code, else 8
// when the size words differ.
int32_t StringBaseCmpTD(TDImp const* self, TDImp const* other, int32_t options);

// Reports "CopyDataConvert tcDst=0x<dst's code>, tcSrc=0x<src's code>" and
// answers 1: a conversion the source's kind refuses.
MgErr RefuseStringConversion(TDImp const* dst, TDImp const* src, int line);
// Reports the text at the level under this family's tag.
void ReportTDStringBase(char const* text, int line, int32_t level);

// The handle slot of the datum at data.
inline LStrHandle* StringSlot(void* data) {
    return static_cast<LStrHandle*>(data);
}
inline LStrHandle StringDatum(void const* data) {
    return *static_cast<LStrHandle const*>(data);
}
