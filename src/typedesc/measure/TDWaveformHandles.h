// The handles of the analog waveforms, the digital table and waveform and
// the dynamic data. The handles of an analog kind hold what answers the
// kind's predicate, so those of the Float64 waveform hold the old Float64
// waveform too; their flat constructors accept the kind's flavor only.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/measure/TDAnalogWaveform.h"
#include "typedesc/measure/TDDigitalData.h"
#include "typedesc/measure/TDDynamicData.h"
#include "typedesc/measure/TDMeasureHandles.h"

struct TDAnalogWaveformTest {
    static bool Holds(TDImp const& td) { return td.IsAnalogWaveform(); }
};

// An analog waveform of any kind; GetWaveformEltTD gives its sample type,
// kept by the handle's rule, or no type.
template <class Base>
class TDAnalogWaveformHandle : public TDTestedHandle<TDMeasureDataHandle<Base>, TDAnalogWaveformTest> {
public:
    using TDTestedHandle<TDMeasureDataHandle<Base>, TDAnalogWaveformTest>::TDTestedHandle;

    Base GetWaveformEltTD() const {
        auto const* w = dynamic_cast<TDAnalogWaveformImp const*>(this->m_imp.get());
        return Base(w ? w->GetWaveformEltTD() : TDImpPtr(), 1);
    }
};

using TDRAnalogWaveform = TDAnalogWaveformHandle<TDRConst>;
using TDWAnalogWaveform = TDAnalogWaveformHandle<TDW>;

template <class Imp>
struct TDAnalogWaveformKind : TDLeafKind<Imp, TDRAnalogWaveform, TDWAnalogWaveform> {
    static bool Holds(TDImp const& td) { return Imp::Answers(td); }
};

#define TD_ANALOG_KIND_HANDLES(kind, flavor, code)                                  \
    using TDR##kind##Waveform = TDRKind<TDAnalogWaveformKind<TD##kind##WaveformImp>>; \
    using TDW##kind##Waveform = TDWKind<TDAnalogWaveformKind<TD##kind##WaveformImp>>;
TD_ANALOG_WAVEFORM_KINDS(TD_ANALOG_KIND_HANDLES)
#undef TD_ANALOG_KIND_HANDLES

using TDRDigitalTable = TDRKind<TDMeasureLeafKind<TDDigitalTableImp>>;
using TDWDigitalTable = TDWKind<TDMeasureLeafKind<TDDigitalTableImp>>;
using TDRDigitalWaveform = TDRKind<TDMeasureLeafKind<TDDigitalWaveformImp>>;
using TDWDigitalWaveform = TDWKind<TDMeasureLeafKind<TDDigitalWaveformImp>>;
using TDRRapidelDynamic = TDRKind<TDMeasureLeafKind<TDRapidelDynamicImp>>;
using TDWRapidelDynamic = TDWKind<TDMeasureLeafKind<TDRapidelDynamicImp>>;
