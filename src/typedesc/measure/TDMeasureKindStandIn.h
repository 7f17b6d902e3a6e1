// Measurement data of the flavors whose kinds are not built yet (the
// waveforms, digital tables and waveforms, dynamic data): the kind
// predicates of the flavor over the carried cluster of the flat form or of
// an old saved record. Without the kinds' builders they have no saved form
// (53), and a current saved record of theirs, which refers to no cluster,
// reads as no descriptor (42).
#pragma once

#include <cstdint>

#include "typedesc/core/FlatTD.h"
#include "typedesc/measure/TDMeasureData.h"
#include "typedesc/measure/TDMeasureFlavor.h"

class TDMeasureKindStandInImp final : public TDMeasureDataImp {
public:
    static bool AcceptsFlat(TDIter inner) {
        int32_t const flavor = GetMDTFlavor(inner);
        return FlatTDCode(inner) == kCode && IsValidMDTFlavor(flavor) && flavor != kTimestampFlavor;
    }

    explicit TDMeasureKindStandInImp(int16_t flavor) : TDMeasureDataImp(flavor, gNullNameImpPtr, gNullTypedefImpPtr) {}
    TDMeasureKindStandInImp(TDIter flat, uint32_t version) : TDMeasureDataImp(flat, 0, version) {}

    TDImpPtr NewInstance() const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;

    bool IsDigitalTable() const override { return GetFlavor() == kDigitalTableFlavor; }
    bool IsDigitalWaveform() const override { return GetFlavor() == kDigitalWaveformFlavor; }
    bool IsRapidelDynamic() const override { return GetFlavor() == kDynamicDataFlavor; }
    bool IsAnyWaveform() const override { return IsAnalogWaveform() || IsDigitalWaveform(); }
    bool IsAnalogWaveform() const override { return IsAnalogWaveformFlavor(GetFlavor()); }
    bool IsInt16Waveform() const override { return GetFlavor() == kInt16WaveformFlavor; }
    bool IsFloat64Waveform() const override { return GetFlavor() == kFloat64WaveformFlavor; }
    bool IsOldFloat64Waveform() const override { return GetFlavor() == kOldFloat64WaveformFlavor; }
};
