// The function signature (code 0xF0): the connector pane of a VI, a multi
// container whose elements are the terminals' types in terminal order. It
// adds one 16-bit thrall entry per terminal, a flags word, header flags
// (high byte only; 0x800 marks a time stamp), a time stamp of two words and
// the thrall map, a list of values per terminal. A signature has no data:
// every data operation is refused.
//
// Flat form, behind any typedef wrappers: the header, whose flag byte also
// carries the high byte of the header flags; the count at 4, the flags word
// at 6, the thrall entries from 8, the elements, with header flag 0x800 two
// 8-byte items (size 8, code 0xF2, a 32-bit word), then the name. The
// thrall map is kept in the saved form only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "typedesc/container/TDContainer.h"

class TDR;

class TDFunctionImp final : public TDMultiContainerImp {
public:
    static constexpr TDTypeCode kCode = 0xF0;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }
    // Header flags live in the high byte.
    static constexpr uint16_t kHeaderFlagsMask = 0xFF00;
    static constexpr uint16_t kHasTimeStamp = 0x800;
    // Thrall values from this one on cannot be saved.
    static constexpr uint16_t kMaxThrallValue = 255;

    using ThrallList = std::vector<uint16_t>;
    using ThrallMap = std::map<uint16_t, ThrallList>;

    // No elements; every word 0.
    TDFunctionImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDMultiContainerImp(name, typedefAttr) {}
    // The elements shared as given.
    TDFunctionImp(uint16_t flags, uint16_t headerFlags, ThrallList const& entries, EltList const& elts,
                  TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr);
    // The common part of the whole flat descriptor; NewFromFlat reads the rest.
    TDFunctionImp(TDIter flat, uint32_t version);
    // Null unless the code is 0xF0, the parts lie within the bytes and every
    // element can be built.
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);

    uint16_t GetFlags() const { return m_sigFlags; }
    void SetFlags(uint16_t flags);
    uint16_t GetHeaderFlags() const { return m_headerFlags; }
    // The low byte is dropped: it would overwrite the flat flag byte's
    // neighbour, the type code.
    void SetHeaderFlags(uint16_t flags);
    bool GetHeaderFlag(uint16_t bit) const { return (m_headerFlags & bit) != 0; }
    void SetHeaderFlag(uint16_t bit, int32_t on);
    bool HasTimeStamp() const { return GetHeaderFlag(kHasTimeStamp); }
    void SetHasTimeStamp(int32_t on) { SetHeaderFlag(kHasTimeStamp, on); }
    // Through the pointers that are not null.
    void GetTimeStamp(uint32_t* first, uint32_t* second) const;
    void SetTimeStamp(uint32_t first, uint32_t second);

    uint32_t GetNumThrallEntries() const { return static_cast<uint32_t>(m_entries.size()); }
    // 0 out of range.
    uint16_t GetThrallEntry(uint32_t i) const { return i < m_entries.size() ? m_entries[i] : 0; }
    ThrallList const& GetThrallEntries() const { return m_entries; }
    // 0; 1 for an index out of range (insert at the count appends); 2 when
    // the list cannot grow.
    MgErr AppendThrallEntry(uint16_t value);
    MgErr InsertThrallEntry(uint16_t value, uint32_t i);
    MgErr SetThrallEntry(uint16_t value, uint32_t i);
    MgErr RemoveThrallEntry(uint32_t i);
    MgErr RemoveAllThrallEntries();

    // Adds the value to element i's list once; 1 for a value of
    // kMaxThrallValue or more, or one that would make the saved thrall
    // section too large; 2 without memory.
    MgErr AddThrall(uint16_t i, uint16_t value);
    // The list of element i through the pointers that are not null; both
    // null when i has none.
    void GetThralls(uint16_t i, uint16_t const** begin, uint16_t const** end) const;
    uint32_t GetThrallMapSize() const { return static_cast<uint32_t>(m_thralls.size()); }
    ThrallMap const& GetThrallMap() const { return m_thralls; }
    void ClearThrallMap();
    // The map of the handle's signature (none for another kind).
    MgErr CopyThrallMap(TDR const& from);
    // "key[v v ]" for each key, into the Pascal string, at most 255 characters.
    void GetThrallMapText(unsigned char* text) const;

    TDTypeCode GetTypeCode() const override { return kCode; }
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    TDImpPtr NewInstance() const override;
    void MemberCloneOrCheckOut(TDImpPtr& copy) const override;
    void MemberCheckIn(TDImpPtr& copy) const override;
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;
    // 1 for a thrall section whose size does not fit 16 bits.
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t DataSizeCore(int32_t) const override { return 0; }
    int32_t GetAlignment(int32_t) const override;
    int32_t DefinedType(int32_t mode) const override;
    MgErr InflateDefData(void* data, int32_t flag) const override;
    int32_t DeflateData(void* start, void* end, int32_t mode) const override;
    int32_t ShrinkData(void* data, void* other, int32_t mode) const override;
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    MgErr ResetToDefaultData(void* data) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsFunction() const override { return true; }
    uint32_t GetSignatureFlags() const override { return m_sigFlags; }

protected:
    int32_t OwnSavedBytes(uint32_t version) const override;

private:
    bool ReadFlatParts(TDIter inner, uint32_t options, uint32_t version);
    // n + the lengths of the lists of elements 0 to n - 1.
    uint32_t ThrallTotal() const;
    // None in saved records of versions without the section.
    uint32_t ThrallSectionSize(uint32_t version) const;
    MgErr ReadThrallSection(TDDataReader* reader);
    void CopyFieldsTo(TDFunctionImp& copy) const;

    ThrallMap m_thralls;
    ThrallList m_entries;
    uint16_t m_sigFlags = 0;
    uint16_t m_headerFlags = 0;
    uint32_t m_time[2] = {0, 0};
};
