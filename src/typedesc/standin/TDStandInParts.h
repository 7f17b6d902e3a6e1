// The helpers the stand-in kinds share: sizes that saturate past the largest
// flat descriptor, padded Pascal strings in the flat and the saved form, and
// parts (element descriptors) built, copied, compared, hashed, saved and
// traversed with their descriptor.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "manager/report/MgErr.h"
#include "typedesc/core/FlatTD.h"
#include "typedesc/core/TD.h"
#include "typedesc/core/TDIter.h"
#include "typedesc/standin/TDStandInImp.h"

class TDDataReader;
class TDDataWriter;

namespace standin {

inline constexpr int32_t kPointerSize = static_cast<int32_t>(sizeof(void*));
// Flat sizes are added up to this and no further: anything this large does
// not fit a flat descriptor.
inline constexpr uint32_t kTooBig = kFlatTDMaxSize + 1;

inline uint32_t AddSize(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(std::min<uint64_t>(kTooBig, static_cast<uint64_t>(a) + b));
}

inline uint32_t FlatSize(TDImpPtr const& part, uint32_t options) {
    return part ? part->GetFlatTDSize(options) : 0;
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

// Parts: interned with the descriptor, cloned with it, equal when they are
// the same object or the same type.
TDImpPtr CopyPart(TDImpPtr const& p, TDStandInCopy how);
bool SamePart(TDImpPtr const& a, TDImpPtr const& b);
uint32_t PartHash(TDImpPtr const& p);
int32_t PartOrder(TDImpPtr const& a, TDImpPtr const& b);
// Parts compare their names only when the names of parts are asked for.
int32_t PartCmp(TDImpPtr const& a, TDImpPtr const& b, int32_t options);

// The descriptor at off of the flat descriptor d, built by the factory;
// null when there is none or it cannot be built.
TDImpPtr BuildPart(TDIter d, uint32_t off, uint32_t options, uint32_t version);

// The offset after the whole descriptor at off.
inline uint32_t After(TDIter d, uint32_t off) {
    return off + FlatTDSize(d.Advance(off));
}

// Saved parts: a part is written, and given its record index, before the
// record that refers to it.
MgErr WritePartFirst(TDImpPtr const& part, TDDataWriter* writer);
MgErr WritePartIndex(TDImpPtr const& part, TDDataWriter* writer);
// Adds the width of the part's index to *record and, when the writer does
// not know the part yet, its own records to *others, registering it.
MgErr SizePart(TDImpPtr const& part, TDDataWriter* writer, int32_t* record, int32_t* others);
// The common part of a record whose own parts take *record bytes and whose
// unknown parts' records take others, added to the caller's size.
MgErr FinishSavedSize(TDImp const* td, int32_t record, int32_t others, int32_t* size, TDDataWriter* writer,
                      int32_t* index);
// True, with *index set, when the writer knows the descriptor: it adds no
// bytes of its own then.
bool KnownToWriter(TDImp const* td, TDDataWriter* writer, int32_t* index);

// The datum size of a layout of parts one after another, each aligned.
int32_t LayoutSize(std::vector<TDImpPtr> const& parts, int32_t n, int32_t* alignment);

// Traverse of a descriptor with one optional part.
int32_t TraverseWithPart(TDImp* td, TDImpPtr const& part, TDVisitor visit, void* context,
                         TDRecursePredicate recurse);

}  // namespace standin
