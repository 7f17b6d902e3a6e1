// The blocks of raw bytes with a size of their own: the plain block (code
// 0x60, alignment 1) and the aligned block (code 0x63, a stored 16-bit
// alignment). A datum is the block's bytes, zero by default; blocks convert
// only into blocks of the same code and size.
//
// Flat form, behind any typedef wrappers: the header, the size (32 bits) at
// 4, an aligned block's alignment (16 bits) at 8, then the name. The saved
// record holds the size (i32), then the alignment (i16).
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TD.h"

// The size and alignment of a new aligned block.
struct TDBlockShape {
    uint32_t size = 0;
    uint16_t alignment = 1;
};

class TDSizedBlockImp : public TDImp {
public:
    // Sizes from 0x80000000 on do not fit the data size; the readers refuse them.
    static constexpr uint32_t kMaxSize = INT32_MAX;

    uint32_t GetSize() const { return m_size; }
    void SetSize(uint32_t size) {
        InvalidateHash();
        m_size = size;
    }

    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    // 1 for a size past kMaxSize.
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t DataSizeCore(int32_t) const override { return static_cast<int32_t>(m_size); }
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsSizedBlock() const override { return true; }

protected:
    TDSizedBlockImp(uint32_t size, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDImp(name, typedefAttr), m_size(size) {}
    // The common part of the whole flat descriptor and the size behind its
    // wrappers.
    TDSizedBlockImp(TDIter flat, uint32_t version);

    // The bytes of the kind's parts in both forms, and what they add to the hash.
    virtual uint32_t PartsSize() const { return 4; }
    virtual uint32_t PartsHash() const { return m_size; }

    uint32_t m_size = 0;
};

class TDBlockImp final : public TDSizedBlockImp {
public:
    static constexpr TDTypeCode kCode = 0x60;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }
    // The flat descriptor behind the wrappers holds a size the readers take.
    static bool AcceptsFlat(TDIter inner);

    // Size 0.
    TDBlockImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr) : TDBlockImp(0, name, typedefAttr) {}
    TDBlockImp(uint32_t size, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDSizedBlockImp(size, name, typedefAttr) {}
    TDBlockImp(TDIter flat, uint32_t version) : TDSizedBlockImp(flat, version) {}

    TDTypeCode GetTypeCode() const override { return kCode; }
    TDImpPtr NewInstance() const override;
    int32_t GetAlignment(int32_t) const override { return 1; }
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    bool IsBlock() const override { return true; }
};

class TDAlignedBlockImp final : public TDSizedBlockImp {
public:
    static constexpr TDTypeCode kCode = 0x63;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }
    // The size as for plain blocks, and an alignment of 0 or a power of two:
    // data are placed on multiples of powers of two only.
    static bool AcceptsFlat(TDIter inner);
    static bool AcceptsAlignment(uint32_t alignment) { return (alignment & (alignment - 1)) == 0; }

    // Size 0, alignment 1.
    TDAlignedBlockImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDAlignedBlockImp(0, 1, name, typedefAttr) {}
    TDAlignedBlockImp(uint32_t size, uint16_t alignment, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDSizedBlockImp(size, name, typedefAttr), m_alignment(alignment) {}
    TDAlignedBlockImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr, TDBlockShape shape)
        : TDAlignedBlockImp(shape.size, shape.alignment, name, typedefAttr) {}
    TDAlignedBlockImp(TDIter flat, uint32_t version);

    void SetAlignment(uint16_t alignment) {
        InvalidateHash();
        m_alignment = alignment;
    }

    TDTypeCode GetTypeCode() const override { return kCode; }
    bool IsSameAs(TDImp const& other) const override;
    TDImpPtr NewInstance() const override;
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    // 1 for a size past kMaxSize or an alignment that is no power of two.
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t GetAlignment(int32_t) const override { return m_alignment; }
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsAlignedBlock() const override { return true; }

protected:
    uint32_t PartsSize() const override { return 6; }
    uint32_t PartsHash() const override { return m_size + m_alignment; }

private:
    uint16_t m_alignment = 1;
};
