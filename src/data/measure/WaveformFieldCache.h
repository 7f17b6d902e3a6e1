// The element offsets and types of a cluster descriptor (a waveform's
// layout, a digital table, an error cluster), found once per descriptor and
// kept for the life of the process. Each entry holds a reference to its
// descriptor, so a cached address can never be reused by another one.
#pragma once

#include <cstdint>
#include <vector>

#include "data/dataptr/ZBDataPtr.h"

// Absolute offsets of a waveform's t0, dt, samples and error words, set
// when the fields have the plain types the direct reads assume.
struct WaveOffsets {
    bool timing = false;  // t0 a time stamp, dt a Float64, error code an I32
    bool samples = false;  // Y a one-dimensional array
    int32_t t0 = 0, dt = 0, y = 0, status = 0, code = 0;
    int32_t yHeader = 0;  // bytes before Y's first element
};

struct ClusterFields {
    TDR key;
    WaveOffsets wave;
    std::vector<TDR> types;
    std::vector<int32_t> offsets;  // -1 past the layout's end
};

// The fields of td (a measure type is walked through its layout); null when
// td has no cluster layout or the table is full.
ClusterFields const* CachedClusterFields(TDR const& td);

// Element i of the cluster datum p, as ZBDataPtr::Elt gives it.
ZBDataPtr CachedElt(ZBDataPtr const& p, int32_t i);
