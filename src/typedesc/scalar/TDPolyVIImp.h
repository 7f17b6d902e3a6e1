// The polymorphic VI descriptor (code 0xF2): it stands for a polymorphic VI
// in a list of types and describes no datum. Its 32-bit time stamp is part
// of its flat and saved forms, its identity and its order.
#pragma once

#include <cstdint>
#include <new>

#include "typedesc/core/descriptor/TD.h"

class TDPolyVIImp final : public TDImp {
public:
    static constexpr TDTypeCode kCode = 0xF2;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }
    // The bytes the time stamp adds to the flat and saved forms.
    static constexpr uint32_t kTimeStampSize = 4;

    TDPolyVIImp() = default;
    TDPolyVIImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr, uint32_t timeStamp = 0)
        : TDImp(name, typedefAttr), m_timeStamp(timeStamp) {}
    // The time stamp at 4 of the header behind the typedef wrappers.
    TDPolyVIImp(TDIter flat, uint32_t version);

    uint32_t GetTimeStamp() const { return m_timeStamp; }
    void SetTimeStamp(uint32_t timeStamp) {
        m_timeStamp = timeStamp;
        InvalidateHash();
    }

    TDTypeCode GetTypeCode() const override { return kCode; }
    uint32_t GetFlatTDSize(uint32_t options) const override { return TDImp::GetFlatTDSize(options) + kTimeStampSize; }
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    TDImpPtr NewInstance() const override {
        return TDImpPtr(new (std::nothrow) TDPolyVIImp(gNullNameImpPtr, gNullTypedefImpPtr, m_timeStamp));
    }
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t DataSizeCore(int32_t) const override { return 0; }
    // The data operations are refused with a report.
    int32_t GetAlignment(int32_t) const override;
    MgErr InflateDefData(void*, int32_t) const override;
    int32_t DeflateData(void*, void*, int32_t) const override;
    int32_t ShrinkData(void*, void*, int32_t) const override;
    // Consumes nothing and sets the error word to 1.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    // 256 against another kind, else 1 when the time stamps differ.
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    // The time stamps compared signed.
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsPolyVI() const override { return true; }

private:
    uint32_t m_timeStamp = 0;
};
