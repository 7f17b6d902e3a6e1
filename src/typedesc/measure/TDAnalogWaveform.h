// The analog waveforms: measurement data whose carried cluster holds a
// start time "t0", a sample interval "dt", the samples "Y" (a 1-D array of
// one numeric type), an "error" cluster and "attributes" (a variant). The
// fifteen kinds differ in their flavor and sample type only, and the old
// Float64 waveform in its cluster too: "t0" a Float64 and a "hi res t0"
// pair before "attributes". They are one class template over the rows of
// TD_ANALOG_WAVEFORM_KINDS.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TD.h"
#include "typedesc/measure/TDMeasureData.h"
#include "typedesc/measure/TDMeasureLeaf.h"
#include "typedesc/measure/TDWaveformParts.h"

// X(kind, flavor, sample code): the kind's class is TD<kind>WaveformImp,
// its predicate Is<kind>Waveform.
#define TD_ANALOG_WAVEFORM_KINDS(X)                                                                   \
    X(Int8, 14, 0x01) X(Int16, 2, 0x02) X(Int32, 15, 0x03) X(Int64, 19, 0x04) X(UInt8, 11, 0x05)      \
    X(UInt16, 12, 0x06) X(UInt32, 13, 0x07) X(UInt64, 20, 0x08) X(Float32, 5, 0x09) X(Float64, 3, 0x0A) \
    X(OldFloat64, 1, 0x0A) X(FloatExt, 10, 0x0B) X(Complex64, 16, 0x0C) X(Complex128, 17, 0x0D)       \
    X(ComplexExt, 18, 0x0E)

class TDAnalogWaveformImp : public TDMeasureDataImp {
public:
    // Through the waveform reader, which converts old layouts.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override {
        return ReadWaveformData(reader, data, count, err);
    }
    bool IsAnyWaveform() const override { return true; }
    bool IsAnalogWaveform() const override { return true; }
    // Whether "t0" is a timestamp: not for the old Float64 waveform.
    int32_t DoesWaveformHaveTimestamp() const override { return StartsWithTimestamp(); }
    // The sample array "Y": the interned one, or a new private copy each
    // time for a private descriptor.
    TDImpPtr GetWaveformWave() const override { return CarriedEltTD(measure::kSampleArrayElt); }

    // A new private generic cluster: "t0" a timestamp, "dt", "Y" without
    // element, "error", "attributes".
    static TDImpPtr MakeGenericWaveformClusterTD();
    // A new private cluster of the generic one with samples of the code.
    static TDImpPtr MakeSampleWaveformClusterTD(uint8_t sampleCode);
    // The old Float64 waveform's: "t0" a Float64, samples Float64 and "hi
    // res t0" inserted before "attributes".
    static TDImpPtr MakeOldWaveformClusterTD();
    // The element of "Y", itself or a private copy as GetWaveformWave;
    // null without one.
    TDImpPtr GetWaveformEltTD() const;

protected:
    using TDMeasureDataImp::TDMeasureDataImp;
};

// The kind of the flavor whose samples are of the code; Is<kind>Waveform
// is kPredicate.
template <int16_t kFlavor, uint8_t kSampleCode, bool (TDImp::*kPredicate)() const>
class TDAnalogWaveformKindImp final
    : public TDMeasureLeaf<TDAnalogWaveformKindImp<kFlavor, kSampleCode, kPredicate>, kFlavor, TDAnalogWaveformImp> {
    using Leaf = TDMeasureLeaf<TDAnalogWaveformKindImp, kFlavor, TDAnalogWaveformImp>;

public:
    TDAnalogWaveformKindImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : Leaf(name, typedefAttr, MakeWaveformClusterTD()) {}
    TDAnalogWaveformKindImp(TDIter flat, uint32_t version) : Leaf(flat, version) {}

    static TDImpPtr MakeWaveformClusterTD() {
        return kFlavor == kOldFloat64WaveformFlavor ? TDAnalogWaveformImp::MakeOldWaveformClusterTD()
                                                    : TDAnalogWaveformImp::MakeSampleWaveformClusterTD(kSampleCode);
    }
    // The test of the kind's handles: the old Float64 waveform passes as a
    // Float64 one.
    static bool Answers(TDImp const& td) { return (td.*kPredicate)(); }

#define TD_ANALOG_KIND_PREDICATE(kind, flavor, code) \
    bool Is##kind##Waveform() const override { return AnswersFlavor(flavor); }
    TD_ANALOG_WAVEFORM_KINDS(TD_ANALOG_KIND_PREDICATE)
#undef TD_ANALOG_KIND_PREDICATE

private:
    static constexpr bool AnswersFlavor(int32_t flavor) {
        return flavor == kFlavor || (flavor == kFloat64WaveformFlavor && kFlavor == kOldFloat64WaveformFlavor);
    }
};

#define TD_ANALOG_KIND_CLASS(kind, flavor, code) \
    using TD##kind##WaveformImp = TDAnalogWaveformKindImp<flavor, code, &TDImp::Is##kind##Waveform>;
TD_ANALOG_WAVEFORM_KINDS(TD_ANALOG_KIND_CLASS)
#undef TD_ANALOG_KIND_CLASS
