// External data (code 0x84): values of a foreign object model, told apart by
// a 16-bit kind after the header: 1 an OLE variant, whose datum is one
// pointer handed to the OLE-variant layer, 2 an IDispatch and 3 an IUnknown
// interface pointer, which have no data operations.
#pragma once

#include <cstdint>
#include <new>

#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TD.h"

class TDExtDataImp : public TDImp {
public:
    static constexpr TDTypeCode kCode = 0x84;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }
    // Where the kind sits behind the typedef wrappers, and its bytes.
    static constexpr uint32_t kKindAt = 4;
    static constexpr uint32_t kKindSize = 2;

    // The kind of a whole flat descriptor behind its wrappers; 0 when it is
    // not external data.
    static int32_t FlatKind(TDIter inner);

    TDTypeCode GetTypeCode() const override { return kCode; }
    uint32_t GetFlatTDSize(uint32_t options) const override { return TDImp::GetFlatTDSize(options) + kKindSize; }
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    // The base's hash plus the kind, cached.
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    // Refused with a report.
    int32_t DefinedType(int32_t) const override;
    // The data operations are refused with a report (TDExtDataOps.cpp, with
    // those of the kinds).
    MgErr InflateDefData(void* data, int32_t mode) const override;
    int32_t DataShape(ShapeType) const override;
    int32_t ShrinkData(void* data, void* end, int32_t flag) const override;
    // Consumes nothing and sets the error word to 74.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    // Through the OLE-variant layer, whatever this kind.
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    // Another kind of descriptor: 0x100. An OLE variant matches OLE
    // variants; the interface kinds (reported) match their own kind.
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    // This kind minus the other's.
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsExtData() const override { return true; }
    virtual int32_t GetExtDataTypeKind() const { return 0; }

protected:
    TDExtDataImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr) : TDImp(name, typedefAttr) {}
    TDExtDataImp(TDIter flat, uint32_t version) : TDImp(flat, version) {}
};

// The external kinds: a class of each kind answering its kind and predicate.
template <int32_t kKindV, class Self>
class TDExtDataKind : public TDExtDataImp {
public:
    static constexpr int32_t kKind = kKindV;
    static bool AcceptsFlat(TDIter inner) { return FlatKind(inner) == kKind; }

    TDExtDataKind(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr) : TDExtDataImp(name, typedefAttr) {}
    TDExtDataKind(TDIter flat, uint32_t version) : TDExtDataImp(flat, version) {}

    TDImpPtr NewInstance() const override {
        return TDImpPtr(new (std::nothrow) Self(gNullNameImpPtr, gNullTypedefImpPtr));
    }
    int32_t GetExtDataTypeKind() const override { return kKind; }
};

class TDOleVariantImp final : public TDExtDataKind<1, TDOleVariantImp> {
public:
    using TDExtDataKind::TDExtDataKind;
    static constexpr int32_t kSlotSize = static_cast<int32_t>(sizeof(void*));

    int32_t DataSizeCore(int32_t) const override { return kSlotSize; }
    int32_t DefinedType(int32_t) const override { return 1; }
    MgErr InflateDefData(void* data, int32_t mode) const override;
    int32_t DeflateData(void* data, void* end, int32_t flag) const override;
    int32_t DataShape(ShapeType) const override { return 1; }
    int32_t ShrinkData(void* data, void* end, int32_t flag) const override;
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    // A null slot copies as null; a held OLE variant through the layer.
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    bool IsOleVariant() const override { return true; }
};

class TDIDispatchImp final : public TDExtDataKind<2, TDIDispatchImp> {
public:
    using TDExtDataKind::TDExtDataKind;

    // 0, reported.
    int32_t DataSizeCore(int32_t) const override;
    bool IsIDispatch() const override { return true; }
};

class TDIUnknownImp final : public TDExtDataKind<3, TDIUnknownImp> {
public:
    using TDExtDataKind::TDExtDataKind;

    // 0, reported.
    int32_t DataSizeCore(int32_t) const override;
    bool IsIUnknown() const override { return true; }
};
