// The Boolean descriptors. TDBooleanImp (code 0x21) describes a one-byte
// datum, 0 false and anything else true; switched into 16-bit style it
// describes the old layout (code 0x20). TDBooleanU16Imp (0x20) is the old
// 16-bit Boolean of old flat and saved forms. An old datum in memory is a
// native 16-bit word, 0x8000 true and 0 false.
#pragma once

#include <cstdint>

#include "typedesc/scalar/TDScalarLeaf.h"

class TDBooleanImp final : public TDScalarLeaf<0x21> {
public:
    TDBooleanImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr) : TDScalarLeaf(name, typedefAttr) {}
    // The marker comes from flag 0x02 of the outermost header.
    TDBooleanImp(TDIter flat, uint32_t version);

    TDTypeCode GetTypeCode() const override;
    TDImpPtr NewInstance() const override;
    // Sets flag 0x02 of the outermost header of a marked Boolean.
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;
    int32_t DataSizeCore(int32_t) const override { return IsU16Style() ? 2 : 1; }
    // Data flattened up to version 0x04502003 are one big-endian word each,
    // bit 15 the value.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    // In 16-bit style an old datum becomes a byte; with option bit 0 a byte
    // becomes an old datum; else the byte is copied.
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    bool IsBool() const override { return true; }
    bool IsBoolU16() const override { return IsU16Style() != 0; }

    // 2 when marked, else 0.
    int32_t IsMarked() const { return static_cast<int32_t>(m_flags & kTDKindFlag2); }
    void SetMarked(int32_t on) { SetFlag(kTDKindFlag2, on); }
    int32_t IsU16Style() const { return (m_flags & kTDKindFlag16) ? 1 : 0; }
    void SetU16Style(int32_t on) { SetFlag(kTDKindFlag16, on); }

private:
    void SetFlag(uint32_t bit, int32_t on);
};

class TDBooleanU16Imp final : public TDScalarLeaf<0x20> {
public:
    using TDScalarLeaf::TDScalarLeaf;

    TDTypeCode GetTypeCode() const override { return kCode; }
    TDImpPtr NewInstance() const override;
    int32_t DataSizeCore(int32_t) const override { return 2; }
    // An old datum becomes a byte.
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    // Into a Boolean of either layout; refused into anything else.
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    bool IsBoolU16() const override { return true; }
};
