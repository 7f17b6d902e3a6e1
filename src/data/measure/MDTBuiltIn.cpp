/*
 * Gives measurement data their default value, default test and data shape according to the cluster
 * that lays the datum out. SameLayout is the base of it: HasOwnLayout applies it to the whole
 * carried cluster and SharedFieldOffset to a single field, and the waveform steps use a field's
 * special meaning only where the types agree. The waveform's fill and test belong together, as
 * both take 1.0 as the default dt; a change to one needs the same change in the other.
 */
#include "data/measure/MDTBuiltIn.h"

#include <cstring>

#include "data/core/DefaultData.h"
#include "data/variant/ZbVariant.h"
#include "manager/memory/MemoryManager.h"
#include "manager/time/TimeManager.h"
#include "typedesc/container/TDCluster.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/measure/TDMeasureData.h"
#include "typedesc/measure/TDMeasureFlavor.h"
#include "typedesc/measure/TDMeasureHandles.h"

namespace {

// The typedef bit of a comparison: names and typedefs do not lay data out.
constexpr int32_t kCmpTypedefOnly = 0x1;

// Fields of a waveform's cluster.
enum : int32_t { kT0Field = 0, kDtField = 1, kYField = 2, kErrorField = 3 };

// Null both for a descriptor that is not measurement data and for one without a carried cluster;
// SameLayout takes either as no match.
TDImp const* CarriedOf(TDImp const* td) {
    auto const* const mdt = dynamic_cast<TDMeasureDataImp const*>(td);
    return mdt ? mdt->GetClusterTDImp().get() : nullptr;
}

// The comparison of descriptors takes measurement data of one flavor as
// equal whatever their carried clusters; here the clusters count, at every
// depth of clusters and arrays. A descriptor has its own layout, even one
// whose measurement data lack their carried cluster.
bool SameLayout(TDImp const* a, TDImp const* b) {
    // Two null pointers fail this test and are refused by the next one, so missing descriptors
    // never count as alike.
    if (a && a == b)
        return true;
    // Only the typedef bit is forgiven: a result of 0x1 goes on to the deeper checks, 0x3 is a
    // mismatch.
    if (!a || !b || (CmpTDs(a, b, 0) & ~kCmpTypedefOnly) != 0)
        return false;
    if (a->IsMDT())
        return SameLayout(CarriedOf(a), CarriedOf(b));
    if (a->IsClust()) {
        // The count of a serves for both, which relies on the comparison above having matched the
        // two clusters.
        for (int32_t i = 0; i < a->GetNumElts(); ++i) {
            auto const at = static_cast<uint32_t>(i);
            if (!SameLayout(a->GetEltTDImpAt(at), b->GetEltTDImpAt(at)))
                return false;
        }
        return true;
    }
    if (a->IsArrayBase())
        return SameLayout(a->GetEltTDImp(), b->GetEltTDImp());
    return true;
}

TDClusterImp const* AsCluster(TDR const& td) {
    return dynamic_cast<TDClusterImp const*>(td.GetTDImpPtr().get());
}

template <class T>
T Load(unsigned char const* at) {
    T v{};
    // Copying the bytes avoids any demand on the alignment or declared type of the field's
    // address.
    std::memcpy(&v, at, sizeof v);
    return v;
}

bool IsNullOrEmptyHandle(unsigned char const* slot, bool emptyStringToo) {
    auto const h = Load<DSHandle>(slot);
    if (!h || !*h)
        return true;
    // The first four bytes are read as a length, which is right only for string handles. Without
    // emptyStringToo any allocated handle counts as non-empty, even that of an array with no
    // elements.
    return emptyStringToo && Load<int32_t>(*h) == 0;
}

}  // namespace

// The tag pointer is kept, not copied, so the text must outlive the object. The own cluster is
// taken from the type once, here, and is what carried clusters are later compared with.
MDTBuiltIn::MDTBuiltIn(int32_t flavor, TDR const& type, TDRArray const& array, char const* tag)
    : m_flavor(flavor), m_type(type), m_array(array), m_cluster(TDRMeasureData(type.GetTDImpPtr(), 1).GetClusterTD()),
      m_tag(tag) {}

bool MDTBuiltIn::HasOwnLayout(TDR const& carried) const {
    return SameLayout(carried.GetTDImpPtr().get(), m_cluster.GetTDImpPtr().get());
}

int32_t MDTBuiltIn::SharedFieldOffset(TDR const& carried, int32_t i) const {
    TDClusterImp const* const from = AsCluster(carried);
    TDImp const* const own = m_cluster.GetTDImpPtr().get();
    if (!from || !own || i < 0 || i >= from->GetNumElts() || i >= own->GetNumElts())
        return -1;
    auto const at = static_cast<uint32_t>(i);
    if (!SameLayout(from->GetEltTDImpAt(at), own->GetEltTDImpAt(at)))
        return -1;
    // The offset comes from the carried cluster, since that one lays out the datum. If its field 0
    // takes 8 bytes where the own one takes 16, field 0 gives -1, but a matching double at field 1
    // still gives 8.
    return from->GetEltOffset(at, 0);
}

MgErr MDTBuiltIn::InflateDefMeasureData(unsigned char* data, int32_t mode, TDR const& carried) const {
    // Any nonzero mode is passed on as 1.
    return carried.InflateDefData(data, mode ? 1 : 0);
}

int32_t MDTBuiltIn::IsDefaultMeasureData(void const* data, TDR const& carried) const {
    return IsDefaultDefaultValue(carried, data);
}

int32_t MDTBuiltIn::DataShape(ShapeType shape, TDR const& carried) const {
    if (HasOwnLayout(carried))
        return 1;
    TDImp const* const cluster = carried.GetTDImpPtr().get();
    return cluster ? cluster->DataShape(shape) : 0;
}

int32_t MDTTimestamp::DataShape(ShapeType shape, TDR const& carried) const {
    // In the other case the base class finds the layout foreign again and answers with the carried
    // cluster's shape.
    return HasOwnLayout(carried) ? 0 : MDTBuiltIn::DataShape(shape, carried);
}

MgErr MDTWaveform::InflateDefMeasureData(unsigned char* data, int32_t mode, TDR const& carried) const {
    MgErr const err = MDTBuiltIn::InflateDefMeasureData(data, mode, carried);
    if (err != mgNoErr)
        return err;
    // Has to follow the generic fill, which would otherwise overwrite dt. When field 1 is not
    // shared, its generic default stays.
    int32_t const dt = SharedFieldOffset(carried, kDtField);
    if (dt >= 0) {
        double const one = 1.0;
        std::memcpy(data + dt, &one, sizeof one);
    }
    return mgNoErr;
}

// Stops with 0 at the first field that is not default. A carried type that is not a cluster is
// tested as a whole.
int32_t MDTWaveform::IsDefaultMeasureData(void const* data, TDR const& carried) const {
    TDClusterImp const* const c = AsCluster(carried);
    if (!c)
        return IsDefaultDefaultValue(carried, data);
    auto const* const p = static_cast<unsigned char const*>(data);
    // The attributes are the last field of the flavor's own cluster, not of the carried one. With
    // 5 own fields that is index 4; with 6 it is 5, and index 4 is then tested as plain data.
    int32_t const attributes = GetMDTCluster().GetNumElts() - 1;
    for (int32_t i = 0; i < c->GetNumElts(); ++i) {
        auto const at = static_cast<uint32_t>(i);
        unsigned char const* const field = p + c->GetEltOffset(at, 0);
        TDImp const* const elt = c->GetEltTDImpAt(at);
        // A field the flavor's own cluster does not have at that place, or
        // has of another type, is tested as plain data; so is "hi res t0".
        bool const shared = SharedFieldOffset(carried, i) >= 0;
        if (!shared || (i > kErrorField && i != attributes)) {
            if (!IsDefaultDefaultValue(TDR(c->GetEltTDImp(at), 1), field))
                return 0;
            continue;
        }
        bool fieldDefault = true;
        switch (i) {
            case kT0Field:
                // The start time may be a 128-bit time or a double, and the field's own type
                // decides how it is read; the wrong choice would misread the field's bytes.
                fieldDefault = elt->IsClust() || elt->IsMDT() ? Load<ATime128>(field) == ATime128()
                                                               : Load<double>(field) == 0.0;
                break;
            // This is where the test parts from the generic one: an all-zero waveform has dt 0.0
            // and so is not default.
            case kDtField: fieldDefault = Load<double>(field) == 1.0; break;
            case kYField: fieldDefault = IsNullOrEmptyHandle(field, false); break;
            case kErrorField: {
                auto const* const error = dynamic_cast<TDClusterImp const*>(elt);
                if (!error)
                    return 0;
                // The error cluster is read as a one-byte flag, a 32-bit code and a string handle,
                // so it must have these three elements in this order. All three must be zero or
                // empty.
                fieldDefault = Load<uint8_t>(field + error->GetEltOffset(0, 0)) == 0 &&
                               Load<int32_t>(field + error->GetEltOffset(1, 0)) == 0 &&
                               IsNullOrEmptyHandle(field + error->GetEltOffset(2, 0), true);
                break;
            }
            // Only the attributes field gets here, because the test above has sent other indexes
            // beyond kErrorField to the plain test.
            default: fieldDefault = ZbVariantIsEmpty(Load<ZbVariant*>(field)) != 0; break;
        }
        if (!fieldDefault)
            return 0;
    }
    return 1;
}

TDR MDTWaveform::GetWaveformWaveTD() const {
    return GetMDTCluster().GetEltTD(kYField);
}

TDR MDTWaveform::GetYArrayType() const {
    // Relies on field 2 of the own cluster being an array. The digital waveform class overrides
    // only GetWaveformWaveTD and keeps the base class's null element type.
    return TDRArray(GetWaveformWaveTD().GetTDImpPtr(), 1).GetEltTD();
}

TDR MDTDigitalWaveform::GetWaveformWaveTD() const {
    return GetMDTCluster().GetEltTD(kYField);
}

bool SameDataLayout(TDR const& a, TDR const& b) {
    return SameLayout(a.GetTDImpPtr().get(), b.GetTDImpPtr().get());
}
