// The digital table (flavor 7): "transitions", a 1-D array of UInt32, and
// "data", a 2-D array of UInt8. The digital waveform (flavor 8): the analog
// waveform's cluster with a digital table as "Y".
#pragma once

#include <cstdint>

#include "typedesc/measure/TDMeasureLeaf.h"

class TDDigitalTableImp final : public TDMeasureLeaf<TDDigitalTableImp, kDigitalTableFlavor> {
public:
    TDDigitalTableImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDMeasureLeaf(name, typedefAttr, MakeClusterTD()) {}
    TDDigitalTableImp(TDIter flat, uint32_t version) : TDMeasureLeaf(flat, version) {}

    bool IsDigitalTable() const override { return true; }
    bool IsAnyWaveform() const override { return true; }

    // A new private cluster {"transitions", "data"}.
    static TDImpPtr MakeClusterTD();
};

class TDDigitalWaveformImp final : public TDMeasureLeaf<TDDigitalWaveformImp, kDigitalWaveformFlavor> {
public:
    TDDigitalWaveformImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDMeasureLeaf(name, typedefAttr, MakeClusterTD()) {}
    TDDigitalWaveformImp(TDIter flat, uint32_t version) : TDMeasureLeaf(flat, version) {}

    // Through the waveform reader, which converts old layouts.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override {
        return ReadWaveformData(reader, data, count, err);
    }
    bool IsDigitalWaveform() const override { return true; }
    bool IsAnyWaveform() const override { return true; }
    int32_t DoesWaveformHaveTimestamp() const override { return StartsWithTimestamp(); }
    // The digital table "Y", as the analog waveforms give their samples.
    TDImpPtr GetWaveformWave() const override;

    // A new private cluster "t0", "dt", "Y" (a digital table), "error",
    // "attributes".
    static TDImpPtr MakeClusterTD();
};
