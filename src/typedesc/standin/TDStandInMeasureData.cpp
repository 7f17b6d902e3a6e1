#include "typedesc/standin/TDStandInMeasureData.h"

#include <new>

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/TDCompare.h"
#include "typedesc/core/TDDataReader.h"
#include "typedesc/core/TDDataWriter.h"
#include "typedesc/standin/TDStandInParts.h"

using namespace standin;

namespace {

// Saved measurement data of this version or older refer to their cluster.
constexpr uint32_t kMeasureDataClusterVersion = 0x08006127;

bool IsWaveformFlavor(int16_t flavor) {
    return (flavor >= 1 && flavor <= 3) || flavor == 5 || (flavor >= 10 && flavor <= 20);
}

}  // namespace

TDStandInMeasureDataImp::TDStandInMeasureDataImp(int16_t flavor) : m_flavor(flavor) {}

TDStandInMeasureDataImp::TDStandInMeasureDataImp(TDIter flat, uint32_t version) : TDStandInImp(flat, version), m_flavor(0) {}

TDImpPtr TDStandInMeasureDataImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDIter const inner = ValidInner(flat, version);
    if (!inner)
        return TDImpPtr();
    auto* td = new (std::nothrow) TDStandInMeasureDataImp(flat, version);
    TDImpPtr held(td);
    if (!td)
        return held;
    td->m_flavor = static_cast<int16_t>(GetAWord(inner.Ptr() + 4));
    td->m_cluster = BuildPart(inner, 6, options, version);
    return td->m_cluster ? held : TDImpPtr();
}

uint32_t TDStandInMeasureDataImp::GetFlatTDSize(uint32_t options) const {
    return AddSize(TDImp::GetFlatTDSize(options) + 2, FlatSize(m_cluster, options));
}

MgErr TDStandInMeasureDataImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (KnownToWriter(this, writer, index))
        return mgNoErr;
    return FinishSavedSize(this, 2, 0, size, writer, index);
}

uint32_t TDStandInMeasureDataImp::MembersHash(uint32_t common) const {
    return common + static_cast<uint32_t>(m_flavor);
}

bool TDStandInMeasureDataImp::SameMembers(TDStandInMeasureDataImp const& o) const {
    return m_flavor == o.m_flavor && SamePart(m_cluster, o.m_cluster);
}

TDImpPtr TDStandInMeasureDataImp::NewInstance() const {
    return new (std::nothrow) TDStandInMeasureDataImp(m_flavor);
}

void TDStandInMeasureDataImp::CopyMembers(TDStandInMeasureDataImp& c, TDStandInCopy how) const {
    c.m_cluster = CopyPart(m_cluster, how);
}

void TDStandInMeasureDataImp::WriteFlatParts(TDIter, TDIter d, uint32_t options) const {
    SetAWord(d.Ptr() + 4, m_flavor);
    if (m_cluster)
        m_cluster->MakeFlatTD(d.Advance(6), 0, options);
}

MgErr TDStandInMeasureDataImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    writer->WriteI16(m_flavor);
    return mgNoErr;
}

MgErr TDStandInMeasureDataImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    if (reader->GetVersion() <= kMeasureDataClusterVersion) {
        m_cluster = reader->ReadTDRef();
        if (!m_cluster)
            return bogusError;
    }
    return mgNoErr;
}

int32_t TDStandInMeasureDataImp::DataSizeCore(int32_t n) const {
    return m_cluster ? m_cluster->DataSizeCore(n) : 0;
}

int32_t TDStandInMeasureDataImp::GetAlignment(int32_t n) const {
    return m_cluster ? m_cluster->GetAlignment(n) : 1;
}

int32_t TDStandInMeasureDataImp::CmpTD(TDImp const* other, int32_t options) const {
    if (int32_t r = TDImp::CmpTD(other, options))
        return r;
    return other->GetFlavor() != m_flavor ? kCmpTypeDiffers : 0;
}

int32_t TDStandInMeasureDataImp::CompareForSorting(TDImp const* other) const {
    if (int32_t d = m_flavor - other->GetFlavor())
        return d;
    auto const* o = AsSame<TDStandInMeasureDataImp>(other);
    return o ? PartOrder(m_cluster, o->m_cluster) : 0;
}

bool TDStandInMeasureDataImp::IsAnyWaveform() const {
    return IsWaveformFlavor(m_flavor) || m_flavor == 8;
}

bool TDStandInMeasureDataImp::IsAnalogWaveform() const {
    return IsWaveformFlavor(m_flavor);
}

void TDStandInMeasureDataImp::SetCarriedCluster(TDImpPtr const& cluster) {
    InvalidateHash();
    m_cluster = cluster;
}
