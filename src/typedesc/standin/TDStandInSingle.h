// The containers of one element: arrays (0x40, 0x41, 0x4F) with their
// declared dimension sizes, type and void blocks (0x61, 0x62), repeated
// blocks (0x64) with their count, and pointers to a type (0x83).
#pragma once

#include <cstdint>
#include <vector>

#include "typedesc/standin/TDStandInImp.h"

class TDStandInSingleImp final : public TDStandInImp<TDStandInSingleImp> {
public:
    // Empty; an array has one variable dimension.
    explicit TDStandInSingleImp(uint8_t code);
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
    TDImp* GetEltTDImp() const override { return m_elt.get(); }
    int32_t GetFixedSizeProduct() const override;

    bool IsContainer() const override { return true; }
    bool IsSingleContainer() const override { return true; }
    bool IsArrayBase() const override;
    bool IsArray() const override;
    bool IsArrayOnly() const override;
    bool IsSubArrayOnly() const override;
    bool IsArrayDataPtr() const override;
    bool IsTypeBlock() const override { return m_code == 0x61; }
    bool IsVoidBlock() const override { return m_code == 0x62; }
    bool IsRepeatedBlock() const override { return m_code == 0x64; }
    bool IsPtrTo() const override { return m_code == 0x83; }

    void SetElt(TDImpPtr const& elt);
    void SetDims(std::vector<int32_t> const& dims);
    void SetCount(uint32_t count);

private:
    friend class TDStandInImp<TDStandInSingleImp>;

    uint32_t MembersHash(uint32_t common) const;
    bool SameMembers(TDStandInSingleImp const& o) const;
    void CopyMembers(TDStandInSingleImp& c, TDStandInCopy how) const;
    void WriteFlatParts(TDIter outer, TDIter inner, uint32_t options) const;

    TDStandInSingleImp(uint8_t code, TDIter flat, uint32_t version);
    // The offset of the element in the flat form, after the header.
    uint32_t EltOffset() const;

    uint8_t m_code;
    TDImpPtr m_elt;
    std::vector<int32_t> m_dims;
    uint32_t m_count = 0;
};
