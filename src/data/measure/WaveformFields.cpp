/*
 * Reads and sets a waveform's error code and resizes one-dimensional arrays, reaching the code in
 * two steps, first the error cluster and then its element.
 */
#include "data/measure/WaveformFields.h"

#include "data/core/TDParts.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {
constexpr char kModule[] = "data/wdtmgr";
}

int32_t WaveErrorCode(ZBDataPtr const& wave) {
    return WaveField(WaveField(wave, kWaveError), kErrorCode).GetI32();
}

void SetWaveError(ZBDataPtr const& wave, int32_t code) {
    ZBDataPtr const error = WaveField(wave, kWaveError);
    // A code of -200 sets the status to 1; 0 or 5 clears it.
    WaveField(error, kErrorCode).SetI32(code);
    *WaveField(error, kErrorStatus).Data() = code < 0 ? 1 : 0;
}

MgErr Resize1D(ZBDataPtr const& p, int32_t n) {
    if (!p.Type().IsArray() || NumDims(p.Type()) != 1) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "not a one-dimensional array";
        return mgArgErr;
    }
    // SetArraySize is called on a copy because p is const; the copy points at the same datum, so
    // the caller's array is the one resized.
    ZBDataPtr q = p;
    return q.SetArraySize(n);
}
