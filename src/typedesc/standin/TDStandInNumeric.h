// The integer, floating-point and complex kinds (codes 1 to 14, with 0x10
// added while an enumeration or units attribute is attached).
#pragma once

#include <cstdint>

#include "typedesc/core/TDEnum.h"
#include "typedesc/core/TDUnits.h"
#include "typedesc/standin/TDStandInImp.h"

class TDStandInNumericImp final : public TDStandInImp<TDStandInNumericImp> {
public:
    // The kind of the plain code 1 to 14; a saved code of 0x15 to 0x17 or
    // 0x19 to 0x1E reads its attribute in ConstructTD.
    explicit TDStandInNumericImp(uint8_t savedCode);
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);

    TDTypeCode GetTypeCode() const override;
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    TDImpPtr NewInstance() const override;
    bool HasEnum() const override { return static_cast<bool>(m_enum); }
    bool HasUnits() const override { return static_cast<bool>(m_units); }
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t DataSizeCore(int32_t) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsNumeric() const override { return true; }
    bool IsBasicNumeric() const override { return true; }

    // Copies one datum.
    void CopyNumericData(void const* src, void* dst) const;
    TDEnumImpPtr GetEnum() const { return m_enum; }
    TDUnitsImpPtr GetUnits() const { return m_units; }
    void SetEnum(TDEnumImpPtr const& e);
    void SetUnits(TDUnitsImpPtr const& u);

private:
    friend class TDStandInImp<TDStandInNumericImp>;

    uint32_t MembersHash(uint32_t common) const;
    bool SameMembers(TDStandInNumericImp const& o) const;
    void CopyMembers(TDStandInNumericImp& c, TDStandInCopy how) const;
    void WriteFlatParts(TDIter outer, TDIter inner, uint32_t options) const;

    TDStandInNumericImp(TDIter flat, uint32_t version);
    TDEnumImp const* WrittenEnum() const;
    TDUnitsImp const* WrittenUnits() const;

    uint8_t m_plainCode;
    uint8_t m_savedCode;
    TDEnumImpPtr m_enum;
    TDUnitsImpPtr m_units;
};
