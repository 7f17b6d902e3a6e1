// The elements that the clusters of waveforms share, each a new private
// descriptor named as its place in the cluster wants it, and the clusters
// made of them.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "typedesc/core/descriptor/TD.h"

namespace measure {

// The code of the Float64 parts.
inline constexpr uint8_t kFloat64PartCode = 0x0A;
// Where the parts sit in every waveform cluster.
inline constexpr int32_t kStartTimeElt = 0;
inline constexpr int32_t kSampleArrayElt = 2;
inline constexpr int32_t kGenericAttributesElt = 4;
inline constexpr int32_t kHiResStartTimeElt = 4;

// The descriptor given the name; null stays null.
TDImpPtr NamedPartTD(TDImpPtr td, char const* name);
// A new private unnamed descriptor of the kind, then named.
template <class Imp>
TDImpPtr NewNamedPartTD(char const* name) {
    return NamedPartTD(TDImpPtr(new (std::nothrow) Imp(gNullNameImpPtr, gNullTypedefImpPtr)), name);
}
// A plain descriptor of the code (no enum, units or typedef), named when
// name is not null.
TDImpPtr NewPartTD(uint8_t code, char const* name);
// A private array of the element (none for null) and the dimension values.
TDImpPtr NewArrayPartTD(TDImpPtr const& elt, std::vector<int32_t> dims, char const* name);
// A private cluster holding the fresh elements as they are, in order.
TDImpPtr NewClusterPartTD(std::vector<TDImpPtr> elts, char const* name);
// "hi res t0": a cluster of two unnamed Float64.
TDImpPtr NewHiResStartTimeTD();
// The cluster of a digital table: a 1-D array of UInt32 of that name, then
// "data", a 2-D array of UInt8.
TDImpPtr NewDigitalTableClusterTD(char const* transitionsName);
// The cluster t0, "dt", y, "error" {"status", "code", "source"},
// "attributes", without name, of the given start time t0 and samples y;
// null when an element is missing.
TDImpPtr NewWaveformClusterTD(TDImpPtr const& t0, TDImpPtr const& y);

}  // namespace measure
