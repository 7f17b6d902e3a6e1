#include "typedesc/measure/TDMeasureData.h"

#include <algorithm>
#include <cstdint>

#include "manager/format/BinDataReader.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/FlatTD.h"
#include "typedesc/core/TDDataReader.h"
#include "typedesc/core/TDDataWriter.h"
#include "typedesc/core/TDFactory.h"
#include "typedesc/core/TDHandles.h"
#include "typedesc/core/TypeManagerObjects.h"
#include "typedesc/measure/TDCarriedCluster.h"
#include "typedesc/measure/TDMeasureFlavor.h"
#include "typedesc/measure/TDMeasureReport.h"
#include "typedesc/measure/TDMeasureServices.h"

namespace {

// Saved records of this version or older refer to their carried cluster.
constexpr uint32_t kLastClusterReferenceVersion = 0x08006127;
// The bytes the flavor adds to the flat form and to the saved record.
constexpr uint32_t kFlavorSize = 2;

TDR HandleOn(TDImp const* td) {
    return TDR(TDImpPtr(const_cast<TDImp*>(td)), 1);
}

}  // namespace

TDMeasureDataImp::TDMeasureDataImp(int16_t flavor, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
    : TDImp(name, typedefAttr), m_flavor(flavor) {}

TDMeasureDataImp::TDMeasureDataImp(TDIter flat, int32_t mode, uint32_t version)
    : TDImp(flat, version), m_flavor(static_cast<int16_t>(GetMDTFlavor(flat))) {
    TDIter const inner = SkipTypedefWrappers(flat);
    TDIter at = inner ? inner.Advance(kCarriedClusterAt) : TDIter();
    if (at)
        ConstructEltTD(m_cluster, &at, static_cast<uint32_t>(mode), version);
}

bool TDMeasureDataImp::HasCarriedCluster(int line) const {
    if (m_cluster)
        return true;
    ReportTDMeasure(kTDMeasureDataModule, "MDT element is missing.", line, kDWarn);
    return false;
}

uint32_t TDMeasureDataImp::GetFlatTDSize(uint32_t options) const {
    return TDImp::GetFlatTDSize(options) + kFlavorSize + (m_cluster ? m_cluster->GetFlatTDSize(options) : 0);
}

MgErr TDMeasureDataImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    return AddSavedRecordSize(kFlavorSize, size, writer, index);
}

uint32_t TDMeasureDataImp::GetHashValue() const {
    return HashWith(static_cast<uint32_t>(GetFlavor()));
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
    int32_t const own = TDImp::UnephemeralizeTD(queryOnly);
    return m_cluster ? own | m_cluster->UnephemeralizeTD(queryOnly) : own;
}

TDIter TDMeasureDataImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
    if (!outer)
        return outer;
    SetMDTFlavor(outer, GetFlavor());
    // A carried cluster that cannot write leaves no flat form, as an element does.
    if (m_cluster && !m_cluster->MakeFlatTD(SkipTypedefWrappers(outer).Advance(kCarriedClusterAt), 0, options)) {
        if (allocate)
            DSDisposePtr(outer.Ptr());
        return TDIter();
    }
    return outer;
}

MgErr TDMeasureDataImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    writer->WriteI16(m_flavor);
    return mgNoErr;
}

MgErr TDMeasureDataImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    if (reader->GetVersion() <= kLastClusterReferenceVersion)
        m_cluster = reader->ReadTDRef();
    return m_cluster ? mgNoErr : bogusError;
}

int32_t TDMeasureDataImp::DataSizeCore(int32_t n) const {
    return m_cluster ? m_cluster->DataSizeCore(n) : 0;
}

int32_t TDMeasureDataImp::GetAlignment(int32_t n) const {
    return m_cluster ? m_cluster->GetAlignment(n) : 0;
}

MgErr TDMeasureDataImp::InflateDefData(void* data, int32_t mode) const {
    int32_t const size = DataSizeCore(0);
    if (mode == 0 && size > 0)
        ClearMem(data, static_cast<uint32_t>(size));
    if (!HasCarriedCluster(__LINE__))
        return mgNoErr;
    return measure::InflateDefMeasureData(GetFlavorInfo(), data, mode, HandleOn(m_cluster.get()));
}

int32_t TDMeasureDataImp::DeflateData(void* data, void* end, int32_t mode) const {
    return HasCarriedCluster(__LINE__) ? m_cluster->DeflateData(data, end, mode) : 0;
}

int32_t TDMeasureDataImp::DataShape(ShapeType shape) const {
    return HasCarriedCluster(__LINE__) ? measure::MeasureDataShape(GetFlavorInfo(), shape, HandleOn(m_cluster.get()))
                                       : 1;
}

int32_t TDMeasureDataImp::ShrinkData(void* data, void* limit, int32_t mode) const {
    if (!HasCarriedCluster(__LINE__))
        return 0;
    auto const start = reinterpret_cast<uintptr_t>(data);
    uintptr_t const end =
        std::min(start + static_cast<uint32_t>(std::max(DataSizeCore(0), 0)), reinterpret_cast<uintptr_t>(limit));
    return m_cluster->ShrinkData(data, reinterpret_cast<void*>(end), mode);
}

int32_t TDMeasureDataImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    if (!reader || !reader->GetBuffer() || !HasCarriedCluster(__LINE__))
        return 0;
    uint32_t const before = reader->GetBuffer()->GetBytesRead();
    m_cluster->ReadData(reader, data, count, err);
    return static_cast<int32_t>(reader->GetBuffer()->GetBytesRead() - before);
}

MgErr TDMeasureDataImp::CopyData(void const* src, void* dst, int32_t, ZBContext*) const {
    if (!HasCarriedCluster(__LINE__))
        return mgNoErr;
    TDR const carried = HandleOn(m_cluster.get());
    return measure::CopyConvertMeasureData(src, dst, GetFlavor(), GetFlavor(), 0, carried, carried);
}

MgErr TDMeasureDataImp::ResetToDefaultData(void* data) const {
    return HasCarriedCluster(__LINE__) ? m_cluster->ResetToDefaultData(data) : mgNoErr;
}

int32_t TDMeasureDataImp::CmpTD(TDImp const* other, int32_t options) const {
    return MeasureDataCmpTD(this, other, options);
}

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

void TDMeasureDataImp::SetClusterTD(TDImpPtr const& cluster) {
    InvalidateHash();
    m_cluster = cluster;
}

TDImpPtr TDMeasureDataImp::CarriedEltTD(int32_t i) const {
    TDImp* const elt = measure::CarriedElt(m_cluster.get(), i);
    if (!elt)
        return TDImpPtr();
    return IsCheckedIn() ? TDImpPtr(elt) : CloneTD(elt);
}

int32_t TDMeasureDataImp::StartsWithTimestamp() const {
    TDImp const* const t0 = measure::CarriedElt(m_cluster.get(), 0);
    return t0 && t0->IsTimestamp() ? 1 : 0;
}
