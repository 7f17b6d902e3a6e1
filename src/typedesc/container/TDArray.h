// The array descriptors. TDArrayBaseImp holds what every array-like kind
// shares on the single container: the declared value of each dimension (-1
// variable, 0x80000000 | n fixed at n, n bounded by n), their flat and saved
// forms, hashing, identity, order, comparison and the matrix typedef
// predicates. TDArrayImp (code 0x40) is the array proper: its datum is one
// handle whose block holds the current dimension sizes and then the elements
// (TDArrayData.h). The views of arrays and the pointers to their elements
// are in TDSubArray.h.
#pragma once

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "manager/text/StringCPStr.h"
#include "typedesc/container/TDContainer.h"
#include "typedesc/core/descriptor/TDKindHandles.h"

// The typedef names of the matrix typedefs ("QL_Matrix.zblib" and
// "RealMatrix.ctl" or "ComplexMatrix.ctl"), filled by the built-in type
// table; while empty the predicates answer false.
extern CPStrList gRealMatrixName;
extern CPStrList gComplexMatrixName;

// Declared dimension values.
inline constexpr int32_t kVariableDim = -1;
inline constexpr int32_t kFixedDim = INT32_MIN;
// The declared element count of a product that does not fit.
inline constexpr int32_t kDeclaredOverflow = INT32_MIN;

class TDArrayBaseImp : public TDSingleContainerImp {
public:
    using DimList = std::vector<int32_t>;

    int32_t GetNumDims() const { return static_cast<int32_t>(m_dims.size()); }
    // Declared value i; 0 out of range.
    int32_t GetDimSize(uint32_t i) const { return i < m_dims.size() ? m_dims[i] : 0; }
    DimList const& GetDims() const { return m_dims; }
    // -1 when a dimension is variable; with the top bit set the count of an
    // all-fixed array; else the capacity of a bounded one; 0x80000000 when
    // the product needs more than 29 bits.
    int32_t GetDeclaredEltCount() const;

    // The editors clear the cached hash. 0; 1 for an index out of range;
    // 2 when the list cannot grow.
    MgErr SetNumDims(int32_t n);
    // Before i, or appended for i < 0 or past the end.
    MgErr InsertDim(int32_t value, int32_t i);
    MgErr SetDimSize(uint32_t i, int32_t value);
    MgErr RemoveDim(uint32_t i);
    MgErr RemoveAllDims();

    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    void MemberCloneOrCheckOut(TDImpPtr& copy) const override;
    void MemberCheckIn(TDImpPtr& copy) const override;
    int32_t UnephemeralizeTD(int32_t queryOnly) override;
    // The count at 4 behind the wrappers, the values from 6, the element's
    // flat form after them.
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    // The count and values, then the element; 1 for a negative count or one
    // whose values the bytes left cannot hold.
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const override;
    int32_t DefinedType(int32_t n) const override;
    // Bits: 0x200 dimension counts, 8 kind or shape, 2 a smaller or other
    // fixed dimension here, 0x100 parts that cannot match, and the
    // elements'. Options 0x4000 (a 1-D variable array against a cluster) and
    // 0x10 (code and declared values ignored).
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsArrayBase() const override { return true; }
    bool IsArrayFloat64Wfms() const override;
    bool IsRealMatrixTypedef() const override;
    bool IsComplexMatrixTypedef() const override;
    int32_t GetFixedSizeProduct() const override;

    // A new descriptor of the array kind Imp with this one's element,
    // dimensions, name, typedef and whole flags word, in no dictionary.
    template <class Imp>
    TDImpPtr SameAsKind() const {
        TDImpPtr td(new (std::nothrow) Imp(m_elt, m_dims, m_name, m_typedef));
        if (td)
            static_cast<TDArrayBaseImp&>(*td).m_flags = m_flags;
        return td;
    }

protected:
    TDArrayBaseImp(TDImpPtr const& elt, DimList dims, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDSingleContainerImp(elt, name, typedefAttr), m_dims(std::move(dims)) {}
    TDArrayBaseImp(TDIter flat, uint32_t version) : TDSingleContainerImp(flat, version) {}

    // The values and the element of the flat descriptor behind the wrappers,
    // whose parts walk has checked that they lie within its bytes; false when
    // an element there cannot be built or the list cannot grow.
    bool ReadFlatParts(TDIter inner, uint32_t options, uint32_t version);
    // td once ReadFlatParts of the flat descriptor succeeded; else null.
    static TDImpPtr WithFlatParts(TDImpPtr td, TDIter flat, uint32_t options, uint32_t version);

private:
    bool IsMatrixTypedef(CPStrList const& names) const;

    DimList m_dims;
};

// What every array kind adds to the base: its type code, its empty and
// element constructors, its flat builder and NewInstance. Leaf is the kind's
// own class.
template <class Leaf, TDTypeCode kLeafCode>
class TDArrayKindImp : public TDArrayBaseImp {
public:
    static constexpr TDTypeCode kCode = kLeafCode;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }

    // One variable dimension, no element.
    TDArrayKindImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDArrayBaseImp(TDImpPtr(), DimList(1, kVariableDim), name, typedefAttr) {}
    // The element stored as given.
    TDArrayKindImp(TDImpPtr const& elt, DimList dims, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDArrayBaseImp(elt, std::move(dims), name, typedefAttr) {}
    // The common part of the whole flat descriptor; NewFromFlat reads the rest.
    TDArrayKindImp(TDIter flat, uint32_t version) : TDArrayBaseImp(flat, version) {}
    // The descriptor of the whole flat descriptor at flat (wrappers
    // included); null unless its code is the kind's, its values lie within
    // its bytes and an element there can be built.
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version) {
        return WithFlatParts(NewPlainLeafFromFlat<Leaf>(flat, version), flat, options, version);
    }

    TDTypeCode GetTypeCode() const override { return kCode; }
    TDImpPtr NewInstance() const override {
        return TDImpPtr(new (std::nothrow) Leaf(gNullNameImpPtr, gNullTypedefImpPtr));
    }
};

class TDArrayImp final : public TDArrayKindImp<TDArrayImp, 0x40> {
public:
    using TDArrayKindImp::TDArrayKindImp;

    bool IsArray() const override { return true; }
    bool IsArrayOnly() const override { return true; }
    int32_t DoesWaveformHaveTimestamp() const override;

    // The datum is one handle (TDArrayData.cpp, TDArrayRead.cpp).
    int32_t DataSizeCore(int32_t) const override { return static_cast<int32_t>(sizeof(void*)); }
    int32_t GetAlignment(int32_t) const override { return static_cast<int32_t>(sizeof(void*)); }
    int32_t DataShape(ShapeType) const override { return 1; }
    MgErr InflateDefData(void* data, int32_t inPlace) const override;
    int32_t DeflateData(void* data, void* end, int32_t dispose) const override;
    int32_t ShrinkData(void* data, void* end, int32_t keep) const override;
    MgErr ResetToDefaultData(void* data) const override;
    // Option 1 gives Boolean elements the packed old form.
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    // Into an array or a view of the same dimension count (TDArrayConvert.cpp).
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    // Reads count arrays into count handle variables at data (discarded for
    // null data); the bytes consumed. *err: 116 for sizes that are invalid or
    // more than the input can hold, 74 when the destination cannot be sized
    // or a bounded or fixed one lacks its capacity, 1 for elements whose
    // data would be filled with raw input bytes.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
};
