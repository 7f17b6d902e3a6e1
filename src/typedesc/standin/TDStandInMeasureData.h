// Measurement data (0x54): the flavor and the cluster that carries a value.
#pragma once

#include <cstdint>

#include "typedesc/standin/TDStandInImp.h"

class TDStandInMeasureDataImp final : public TDStandInImp<TDStandInMeasureDataImp> {
public:
    explicit TDStandInMeasureDataImp(int16_t flavor);
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);

    TDTypeCode GetTypeCode() const override { return 0x54; }
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    TDImpPtr NewInstance() const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t DataSizeCore(int32_t n) const override;
    int32_t GetAlignment(int32_t n) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    int32_t GetFlavor() const override { return m_flavor; }

    bool IsMDT() const override { return true; }
    bool IsTimestamp() const override { return m_flavor == 6; }
    bool IsDigitalTable() const override { return m_flavor == 7; }
    bool IsDigitalWaveform() const override { return m_flavor == 8; }
    bool IsRapidelDynamic() const override { return m_flavor == 9; }
    bool IsAnyWaveform() const override;
    bool IsAnalogWaveform() const override;
    bool IsFloat64Waveform() const override { return m_flavor == 3; }
    bool IsOldFloat64Waveform() const override { return m_flavor == 1; }

    void SetCarriedCluster(TDImpPtr const& cluster);

private:
    friend class TDStandInImp<TDStandInMeasureDataImp>;

    uint32_t MembersHash(uint32_t common) const;
    bool SameMembers(TDStandInMeasureDataImp const& o) const;
    void CopyMembers(TDStandInMeasureDataImp& c, TDStandInCopy how) const;
    void WriteFlatParts(TDIter outer, TDIter inner, uint32_t options) const;

    TDStandInMeasureDataImp(TDIter flat, uint32_t version);

    int16_t m_flavor;
    TDImpPtr m_cluster;
};
