// The fields of a waveform datum, found from its carried cluster (offsets
// kept per descriptor), and the one-dimensional array helpers the waveform
// objects share.
#pragma once

#include <cstdint>

#include "data/dataptr/ZBDataPtr.h"
#include "data/measure/WaveformFieldCache.h"

enum WaveformField : int32_t { kWaveT0 = 0, kWaveDt = 1, kWaveY = 2, kWaveError = 3, kWaveAttributes = 4 };
enum DigitalTableField : int32_t { kTableTransitions = 0, kTableData = 1 };
enum ErrorClusterField : int32_t { kErrorStatus = 0, kErrorCode = 1, kErrorSource = 2 };

// Field i of a waveform or digital table datum.
inline ZBDataPtr WaveField(ZBDataPtr const& wave, int32_t i) { return CachedElt(wave, i); }

// The error cluster's code, and its status set exactly for a negative code;
// the source text is kept.
int32_t WaveErrorCode(ZBDataPtr const& wave);
void SetWaveError(ZBDataPtr const& wave, int32_t code);

// The elements of the one-dimensional array held at p, found once and
// stepped by index (no bounds check); valid while the array is not resized.
class ArrayElements {
public:
    explicit ArrayElements(ZBDataPtr const& p) : m_first(p.ArrayEltPtr()) {}
    unsigned char* Address(int32_t i) const {
        return m_first.Data() ? m_first.Data() + int64_t{i} * m_first.EltSize() : nullptr;
    }
    ZBDataPtr operator[](int32_t i) const { return ZBDataPtr(m_first.Type(), Address(i)); }
    TDR const& Type() const { return m_first.Type(); }

private:
    ZBArrayDataPtr m_first;
};

// Element i of the one-dimensional array held at p (no bounds check).
inline ZBDataPtr ArrayElement(ZBDataPtr const& p, int32_t i) { return ArrayElements(p)[i]; }
// Resizes the one-dimensional array held at p: new elements get defaults,
// 0 leaves a null handle, the dimension word holds the new count. Reports
// and refuses an array of other than one dimension.
MgErr Resize1D(ZBDataPtr const& p, int32_t n);
