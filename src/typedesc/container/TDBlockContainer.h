// The blocks whose size comes from their element type: the type block
// (code 0x61, raw bytes shaped like the element, copied byte for byte), the
// void block (0x62, names a type and holds no data) and the repeated block
// (0x64, count consecutive copies of the element, each handled by the
// element). Type and void blocks keep an alignment of their own, which no
// stored form carries.
//
// Flat form, behind any typedef wrappers: the header, a repeated block's
// count (16 bits) at 4, the element's whole flat descriptor at 4 (6 for the
// repeated block), then the name. The saved record holds a repeated block's
// count (u32), then the element's index.
#pragma once

#include <cstdint>

#include "typedesc/container/TDContainer.h"

class TDBlockContainerImp : public TDSingleContainerImp {
public:
    // Writes the element behind the header (and count).
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;
    // Raw bytes into a block the comparison finds compatible.
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    int32_t Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) override;

protected:
    // A checked-in element shared, a private one cloned.
    TDBlockContainerImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr, TDImpPtr const& elt);
    TDBlockContainerImp(TDIter flat, uint32_t version) : TDSingleContainerImp(flat, version) {}

    // Where the element's flat descriptor starts behind the wrappers.
    virtual uint32_t FlatEltAt() const { return 4; }
    // Whether the walk enters the element.
    virtual bool HasCopies() const { return true; }
    // The element of the whole flat descriptor; false when the bytes there
    // hold one that cannot be built, or none and needed is set.
    bool ReadFlatElt(TDIter flat, uint32_t options, uint32_t version, bool needed);
};

// The type and the void block: the stored alignment, carried by clones and
// check-ins and part of identity (two blocks that place their data apart are
// not one interned type), and the comparison of the elements of two blocks
// of one kind.
class TDElementBlockImp : public TDBlockContainerImp {
public:
    void SetAlignment(uint16_t alignment) {
        InvalidateHash();
        m_alignment = alignment;
    }
    uint16_t GetStoredAlignment() const { return m_alignment; }

    bool IsSameAs(TDImp const& other) const override;
    void MemberCloneOrCheckOut(TDImpPtr& copy) const override;
    void MemberCheckIn(TDImpPtr& copy) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;

protected:
    using TDBlockContainerImp::TDBlockContainerImp;

    // Whether other is a block of this kind.
    virtual bool IsSameKind(TDImp const& other) const = 0;

private:
    uint16_t m_alignment = 0;
};

class TDTypeBlockImp final : public TDElementBlockImp {
public:
    static constexpr TDTypeCode kCode = 0x61;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }
    // Null unless the element can be built.
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);

    TDTypeBlockImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr,
                   TDImpPtr const& elt = TDImpPtr())
        : TDElementBlockImp(name, typedefAttr, elt) {}
    TDTypeBlockImp(TDIter flat, uint32_t version) : TDElementBlockImp(flat, version) {}

    TDTypeCode GetTypeCode() const override { return kCode; }
    TDImpPtr NewInstance() const override;
    // The element's; 0 without one.
    int32_t DataSizeCore(int32_t mode) const override;
    // The stored alignment, reported when the element's differs.
    int32_t GetAlignment(int32_t mode) const override;
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    bool IsTypeBlock() const override { return true; }

protected:
    bool IsSameKind(TDImp const& other) const override { return other.IsTypeBlock(); }
};

class TDVoidBlockImp final : public TDElementBlockImp {
public:
    static constexpr TDTypeCode kCode = 0x62;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }
    // The element when the bytes hold one that can be built; none else.
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);

    TDVoidBlockImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr,
                   TDImpPtr const& elt = TDImpPtr())
        : TDElementBlockImp(name, typedefAttr, elt) {}
    TDVoidBlockImp(TDIter flat, uint32_t version) : TDElementBlockImp(flat, version) {}

    TDTypeCode GetTypeCode() const override { return kCode; }
    TDImpPtr NewInstance() const override;
    int32_t DataSizeCore(int32_t) const override { return 0; }
    int32_t GetAlignment(int32_t) const override { return GetStoredAlignment(); }
    MgErr CopyData(void const*, void*, int32_t, ZBContext*) const override { return mgNoErr; }
    bool IsVoidBlock() const override { return true; }

protected:
    bool IsSameKind(TDImp const& other) const override { return other.IsVoidBlock(); }
};

class TDRepeatedBlockImp final : public TDBlockContainerImp {
public:
    static constexpr TDTypeCode kCode = 0x64;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }
    // The flat form keeps 16 bits of the count.
    static constexpr uint32_t kMaxFlatCount = 0xFFFF;
    // Null unless the element can be built and the copies fit the data size.
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);

    // Count 0, no element.
    TDRepeatedBlockImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDRepeatedBlockImp(0, TDImpPtr(), name, typedefAttr) {}
    TDRepeatedBlockImp(uint32_t count, TDImpPtr const& elt, TDNameImpPtr const& name,
                       TDTypedefImpPtr const& typedefAttr)
        : TDBlockContainerImp(name, typedefAttr, elt), m_count(count) {}
    TDRepeatedBlockImp(TDIter flat, uint32_t version);

    uint32_t GetCount() const { return m_count; }
    void SetCount(uint32_t count) {
        InvalidateHash();
        m_count = count;
    }
    // The distance of one copy from the next: the element's size rounded up
    // to its alignment.
    int32_t GetStride(int32_t mode) const;

    TDTypeCode GetTypeCode() const override { return kCode; }
    uint32_t GetFlatTDSize(uint32_t options) const override;
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    TDImpPtr NewInstance() const override;
    // Null for a count past kMaxFlatCount.
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    // 1 as well when the copies do not fit the data size.
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const override;
    // count times the stride; 0 without element, -1 when that does not fit.
    int32_t DataSizeCore(int32_t mode) const override;
    int32_t GetAlignment(int32_t mode) const override;
    int32_t DefinedType(int32_t mode) const override;
    MgErr InflateDefData(void* data, int32_t flag) const override;
    int32_t DeflateData(void* start, void* end, int32_t mode) const override;
    int32_t DataShape(ShapeType shape) const override;
    int32_t ShrinkData(void* data, void* other, int32_t mode) const override;
    // count data of the block: count times the copies of the element; *err
    // 2 when that number does not fit.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    MgErr ResetToDefaultData(void* data) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsRepeatedBlock() const override { return true; }

protected:
    int32_t OwnSavedBytes(uint32_t) const override { return 4; }
    uint32_t FlatEltAt() const override { return 6; }
    bool HasCopies() const override { return m_count != 0; }

private:
    // The copies the data operations walk: the count, 0 without an element
    // or when the block's size does not fit.
    uint32_t Copies() const;

    uint32_t m_count = 0;
};
