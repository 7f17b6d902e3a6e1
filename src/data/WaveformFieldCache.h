// The element offsets and types of a cluster descriptor (a waveform's
// layout, a digital table, an error cluster), found once per descriptor and
// kept for the life of the process. Each entry holds a reference to its
// descriptor, so a cached address can never be reused by another one.
#pragma once

#include <cstdint>
#include <vector>

#include "data/ZBDataPtr.h"

struct ClusterFields {
    TDR key;
    std::vector<TDR> types;
    std::vector<int32_t> offsets;  // -1 past the layout's end
};

// The fields of td (a measure type is walked through its layout); null when
// td has no cluster layout or the table is full.
ClusterFields const* CachedClusterFields(TDR const& td);

// Element i of the cluster datum p, as ZBDataPtr::Elt gives it.
ZBDataPtr CachedElt(ZBDataPtr const& p, int32_t i);
