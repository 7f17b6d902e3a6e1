/*
 * Implements the descriptor side of measurement data, a flavor plus a carried cluster. The base
 * class does its share first, for flat forms, copies and comparisons alike, and the methods here
 * then add these two parts. A descriptor may be without a cluster: its flat size then counts
 * nothing for it, and copies are made without one. A cluster is put into a finished descriptor
 * through SetClusterTD, which also drops the cached hash.
 */
#include "typedesc/measure/TDMeasureData.h"

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/measure/TDCarriedCluster.h"
#include "typedesc/measure/TDMeasureFlavor.h"
#include "typedesc/measure/TDMeasureServices.h"

namespace {

// The bytes the flavor adds to the flat form.
constexpr uint32_t kFlavorSize = 2;

}  // namespace

TDMeasureDataImp::TDMeasureDataImp(int16_t flavor, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
    : TDImp(name, typedefAttr), m_flavor(flavor) {}

TDMeasureDataImp::TDMeasureDataImp(TDIter flat, int32_t mode, uint32_t version)
    : TDImp(flat, version), m_flavor(static_cast<int16_t>(GetMDTFlavor(flat))) {
    // Without an inner descriptor the iterator stays empty, m_cluster remains null and IsWhole
    // answers false.
    TDIter const inner = SkipTypedefWrappers(flat);
    TDIter at = inner ? inner.Advance(kCarriedClusterAt) : TDIter();
    if (at)
        ConstructEltTD(m_cluster, &at, static_cast<uint32_t>(mode), version);
}

// Must agree with what MakeFlatTD writes under the same options; a cluster of 40 flat bytes adds
// 42 to the base's size.
uint32_t TDMeasureDataImp::GetFlatTDSize(uint32_t options) const {
    return TDImp::GetFlatTDSize(options) + kFlavorSize + (m_cluster ? m_cluster->GetFlatTDSize(options) : 0);
}

// Descriptors that differ only in their carried clusters collide here, and IsSameAs tells them
// apart.
uint32_t TDMeasureDataImp::ComputeHash() const {
    return TDImp::ComputeHash() + static_cast<uint32_t>(GetFlavor());
}

bool TDMeasureDataImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    if (!TDImp::IsSameAs(other) || other.GetFlavor() != GetFlavor())
        return false;
    auto const* o = dynamic_cast<TDMeasureDataImp const*>(&other);
    if (!o)
        return false;
    if (!m_cluster)
        return true;
    return o->m_cluster && m_cluster->IsSameAs(*o->m_cluster);
}

void TDMeasureDataImp::MemberCloneOrCheckOut(TDImpPtr& copy) const {
    TDImp::MemberCloneOrCheckOut(copy);
    // The cast relies on the copy being measurement data like this one.
    if (copy && m_cluster)
        static_cast<TDMeasureDataImp&>(*copy).SetClusterTD(CloneTD(m_cluster.get()));
}

void TDMeasureDataImp::MemberCheckIn(TDImpPtr& copy) const {
    TDImp::MemberCheckIn(copy);
    if (copy && m_cluster)
        static_cast<TDMeasureDataImp&>(*copy).SetClusterTD(CheckInTD(m_cluster.get()));
}

int32_t TDMeasureDataImp::UnephemeralizeTD(int32_t queryOnly) {
    // A query changes nothing, so it may ask an interned descriptor on any thread.
    if (!queryOnly)
        InvalidateHash();
    // The base's answer is kept and or-ed in below, so the carried cluster is handled whatever the
    // base answers.
    int32_t const own = TDImp::UnephemeralizeTD(queryOnly);
    // A shared carried cluster is replaced, never changed.
    bool replaced = false;
    return own | UnephemeralizePart(m_cluster, queryOnly, replaced);
}

TDIter TDMeasureDataImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
    if (!outer)
        return outer;
    // The flavor and the cluster go into the block the base has just laid out, which is why the
    // cluster is written with allocate 0.
    SetMDTFlavor(outer, GetFlavor());
    // A carried cluster that cannot write leaves no flat form, as an element does.
    if (m_cluster && !m_cluster->MakeFlatTD(SkipTypedefWrappers(outer).Advance(kCarriedClusterAt), 0, options)) {
        // Only a block allocated for this call is released; otherwise the memory belongs to the
        // caller and stays.
        if (allocate)
            DSDisposePtr(outer.Ptr());
        return TDIter();
    }
    return outer;
}

int32_t TDMeasureDataImp::CmpTD(TDImp const* other, int32_t options) const {
    return MeasureDataCmpTD(this, other, options);
}

// The other descriptor must not be null. Flavor 8 against flavor 7 gives 1.
int32_t TDMeasureDataImp::CompareForSorting(TDImp const* other) const {
    return GetFlavor() - other->GetFlavor();
}

int32_t TDMeasureDataImp::DoesWaveformHaveTimestamp() const {
    return m_cluster ? m_cluster->DoesWaveformHaveTimestamp() : 0;
}

MDTBuiltIn* TDMeasureDataImp::GetFlavorInfo() const {
    return measure::MeasureDataClass(GetFlavor());
}

TDImpPtr TDMeasureDataImp::CloneClusterTD() const {
    return m_cluster ? CloneTD(m_cluster.get()) : TDImpPtr();
}

// The given cluster is shared, not copied, so a caller that needs a private one clones it first,
// as MemberCloneOrCheckOut does.
void TDMeasureDataImp::SetClusterTD(TDImpPtr const& cluster) {
    InvalidateHash();
    m_cluster = cluster;
}

TDImpPtr TDMeasureDataImp::CarriedEltTD(int32_t i) const {
    TDImp* const elt = measure::CarriedElt(m_cluster.get(), i);
    if (!elt)
        return TDImpPtr();
    // A private descriptor gives a clone so that changes made to the element do not reach its own
    // cluster.
    return IsCheckedIn() ? TDImpPtr(elt) : CloneTD(elt);
}

int32_t TDMeasureDataImp::StartsWithTimestamp() const {
    TDImp const* const t0 = measure::CarriedElt(m_cluster.get(), 0);
    return t0 && t0->IsTimestamp() ? 1 : 0;
}
