// The built-in entries of signals (the Float64 waveform 298, dynamic data
// 365, the signal array 366) and the void entry 0, answered from their flat
// forms in place of the built-in type table. Install within a
// DataServicesScope, which restores the services.
#pragma once

#include "data/support/DataTestSupport.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/MeasureFlatForms.h"

inline constexpr int32_t kSignalEntry = 298;
inline constexpr int32_t kDynamicDataEntry = 365;
inline constexpr int32_t kSignalArrayEntry = 366;

inline TDR SignalTypesEntry(int32_t entry) {
    using namespace flat;
    switch (entry) {
    case 0:
        return FromFlat(Desc(0x00));
    case kSignalEntry:
        return FromFlat(FullWaveform(3, Num(0x0A)));
    case kDynamicDataEntry:
        return FromFlat(DynamicData());
    case kSignalArrayEntry:
        return FromFlat(Array({-1}, FullWaveform(3, Num(0x0A))));
    default:
        return TDR();
    }
}

inline void InstallSignalTypes() {
    GetTDServices().builtInTD = SignalTypesEntry;
}
