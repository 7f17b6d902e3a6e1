// The containers of an ordered element list: clusters (0x50) and function
// signatures (0xF0), which add their flags, header flags, one connector
// entry per element, a time stamp and the connector map.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "typedesc/standin/TDStandInImp.h"

class TDStandInMultiImp final : public TDStandInImp<TDStandInMultiImp> {
public:
    explicit TDStandInMultiImp(uint8_t code);
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);

    TDTypeCode GetTypeCode() const override { return m_code; }
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    TDImpPtr NewInstance() const override;
    MgErr FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const override;
    int32_t DataSizeCore(int32_t n) const override;
    int32_t GetAlignment(int32_t n) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    int32_t Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) override;
    int32_t GetNumElts() const override { return static_cast<int32_t>(m_elts.size()); }
    TDImp* GetEltTDImpAt(uint32_t i) const override { return i < m_elts.size() ? m_elts[i].get() : nullptr; }
    uint32_t GetSignatureFlags() const override { return m_sigFlags; }

    bool IsContainer() const override { return true; }
    bool IsMultiContainer() const override { return true; }
    bool IsClust() const override { return m_code == 0x50; }
    bool IsFunction() const override { return m_code == 0xF0; }

    // Appends an element, and for a function its connector entry.
    void AppendElt(TDImpPtr const& elt, uint16_t entry = 0);
    // Replaces element i; nothing for an index past the elements.
    void SetEltAt(uint32_t i, TDImpPtr const& elt);
    void SetSignatureFlags(uint16_t flags);
    // The header flags of a function: 0x800 carries the time stamp, 0x100,
    // 0x200 and 0x400 are stored for their users.
    void SetHeaderFlags(uint16_t flags);
    void SetTimeStamp(uint32_t seconds, uint32_t millis);
    // Adds a value to the connector map of element i (no duplicates); values
    // from 255 on cannot be saved and are not added.
    void AddThrall(uint16_t i, uint16_t value);

private:
    friend class TDStandInImp<TDStandInMultiImp>;

    uint32_t MembersHash(uint32_t common) const;
    bool SameMembers(TDStandInMultiImp const& o) const;
    void CopyMembers(TDStandInMultiImp& c, TDStandInCopy how) const;
    void WriteFlatParts(TDIter outer, TDIter inner, uint32_t options) const;

    using ThrallMap = std::map<uint16_t, std::vector<uint16_t>>;

    TDStandInMultiImp(uint8_t code, TDIter flat, uint32_t options, uint32_t version, bool* ok);
    bool HasTimeStamp() const { return (m_headerFlags & 0x800) != 0; }
    // Bytes of the connector map in the saved form, and its 16-bit total.
    uint32_t ThrallSavedSize() const;
    uint32_t ThrallTotal() const;
    MgErr ReadThralls(TDDataReader* reader);

    uint8_t m_code;
    std::vector<TDImpPtr> m_elts;
    uint16_t m_sigFlags = 0;
    uint16_t m_headerFlags = 0;
    std::vector<uint16_t> m_thrall;
    uint32_t m_time[2] = {0, 0};
    ThrallMap m_thrallMap;
};
