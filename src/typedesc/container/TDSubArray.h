// The two further array kinds: the sub-array (0x4F), whose datum is a strided
// view into another array's elements (TDSubArrayView.h) that owns nothing,
// and the array data pointer (0x41), whose datum is one pointer to an
// array's first element. Both carry what an array descriptor carries and
// share its flat and saved forms, comparison and order.
#pragma once

#include <cstdint>

#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDSubArrayView.h"

class TDSubArrayImp final : public TDArrayKindImp<TDSubArrayImp, 0x4F> {
public:
    using TDArrayKindImp::TDArrayKindImp;

    int32_t DataSizeCore(int32_t) const override { return SubArrayView::DatumSize(GetNumDims()); }
    int32_t GetAlignment(int32_t) const override { return static_cast<int32_t>(alignof(void*)); }
    int32_t DataShape(ShapeType) const override { return 1; }
    // Zero-fills the view; 0.
    int32_t ShrinkData(void* data, void* end, int32_t keep) const override;
    // Refused: reported, *err 1, nothing consumed.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    // The view's bytes: the copy shows the same elements.
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    // Into a view or an array of the same dimension count (TDArrayConvert.cpp).
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    bool IsArray() const override { return true; }
    bool IsSubArrayOnly() const override { return true; }
    bool IsSubType() const override { return true; }
};

class TDArrayDataPtrImp final : public TDArrayKindImp<TDArrayDataPtrImp, 0x41> {
public:
    using TDArrayKindImp::TDArrayKindImp;

    int32_t DataSizeCore(int32_t) const override { return static_cast<int32_t>(sizeof(void*)); }
    // A pointer is never filled from stream bytes: *err 1, nothing consumed.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    bool IsArrayDataPtr() const override { return true; }
};

// A sub-array descriptor with the array descriptor's element, dimensions,
// name, typedef and flags word, in no dictionary; null for a descriptor that
// is no array kind.
TDImpPtr SubArrayTDFromArrayTD(TDImp const* array);
// The array descriptor of a sub-array descriptor in the same way.
TDImpPtr ArrayTDFromSubArrayTD(TDImp const* subArray);
