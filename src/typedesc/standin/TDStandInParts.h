// The helpers of the stand-in kinds: sizes that saturate past the largest
// flat descriptor, padded Pascal strings in the flat and the saved form, and
// the common part of the saved size.
#pragma once

#include <algorithm>
#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/FlatTD.h"
#include "typedesc/core/TD.h"
#include "typedesc/core/TDIter.h"
#include "typedesc/standin/TDStandInImp.h"

class TDDataReader;
class TDDataWriter;

namespace standin {

// Flat sizes are added up to this and no further: anything this large does
// not fit a flat descriptor.
inline constexpr uint32_t kTooBig = kFlatTDMaxSize + 1;

inline uint32_t AddSize(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(std::min<uint64_t>(kTooBig, static_cast<uint64_t>(a) + b));
}

inline uint32_t U16At(TDIter d, uint32_t off) {
    return (static_cast<uint32_t>(d.Ptr()[off]) << 8) | d.Ptr()[off + 1];
}

// The descriptor's own header and parts behind its typedef wrappers, when
// every part lies within its bytes.
TDIter ValidInner(TDIter flat, uint32_t version);

// Pascal strings padded to even, as flat and saved forms hold them; an
// absent string is the empty one.
uint32_t PaddedSize(TDStandInPStr const& s);
// Reads the padded string at off (within d, checked by the name locator)
// and returns the offset after it; an empty string is none.
uint32_t ReadFlatPadded(TDIter d, uint32_t off, TDStandInPStr* out);
uint32_t WriteFlatPadded(TDIter d, uint32_t off, TDStandInPStr const& s);
void WriteSavedPadded(TDDataWriter* writer, TDStandInPStr const& s);
void ReadSavedPadded(TDDataReader* reader, TDStandInPStr* out);
uint32_t PStrHash(TDStandInPStr const& s);
int32_t PStrOrder(TDStandInPStr const& a, TDStandInPStr const& b);

// The other descriptor as a T; null for another class of the same code.
template <class T>
T const* AsSame(TDImp const* other) {
    return dynamic_cast<T const*>(other);
}

// The common part of a record whose own parts take record bytes, added to
// the caller's size.
MgErr FinishSavedSize(TDImp const* td, int32_t record, int32_t* size, TDDataWriter* writer, int32_t* index);
// True, with *index set, when the writer knows the descriptor: it adds no
// bytes of its own then.
bool KnownToWriter(TDImp const* td, TDDataWriter* writer, int32_t* index);

}  // namespace standin
