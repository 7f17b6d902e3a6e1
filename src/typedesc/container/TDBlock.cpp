#include "typedesc/container/TDBlock.h"

#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDBlock";
constexpr uint32_t kFlatSizeAt = 4;
constexpr uint32_t kFlatAlignmentAt = 8;

uint32_t FlatSizeOf(TDIter inner) {
    return static_cast<uint32_t>(GetALong(inner.Ptr() + kFlatSizeAt));
}

uint16_t FlatAlignmentOf(TDIter inner) {
    return static_cast<uint16_t>(GetAWord(inner.Ptr() + kFlatAlignmentAt));
}

TDSizedBlockImp const* AsSizedBlock(TDImp const* td) {
    return dynamic_cast<TDSizedBlockImp const*>(td);
}

}  // namespace

TDSizedBlockImp::TDSizedBlockImp(TDIter flat, uint32_t version) : TDImp(flat, version) {
    TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
    if (inner && inner.Avail() >= kFlatSizeAt + 4)
        m_size = FlatSizeOf(inner);
}

uint32_t TDSizedBlockImp::GetFlatTDSize(uint32_t options) const {
    return TDImp::GetFlatTDSize(options) + PartsSize();
}

MgErr TDSizedBlockImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    return AddSavedRecordSize(static_cast<int32_t>(PartsSize()), size, writer, index);
}

uint32_t TDSizedBlockImp::ComputeHash() const {
    return TDImp::ComputeHash() + PartsHash();
}

bool TDSizedBlockImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    auto const* o = AsSizedBlock(&other);
    return o && TDImp::IsSameAs(other) && m_size == o->m_size;
}

TDIter TDSizedBlockImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
    if (outer)
        SetALong(SkipTypedefWrappers(outer).Ptr() + kFlatSizeAt, static_cast<int32_t>(m_size));
    return outer;
}

MgErr TDSizedBlockImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    writer->WriteI32(static_cast<int32_t>(m_size));
    return mgNoErr;
}

MgErr TDSizedBlockImp::ConstructTD(TDDataReader* reader) {
    InvalidateHash();
    m_size = static_cast<uint32_t>(reader->ReadI32());
    return m_size > kMaxSize ? mgArgErr : mgNoErr;
}

MgErr TDSizedBlockImp::CopyData(void const* src, void* dst, int32_t, ZBContext*) const {
    if (int32_t const n = DataSizeCore(0); n > 0)
        MoveBlock(src, dst, static_cast<uint32_t>(n));
    return mgNoErr;
}

MgErr TDSizedBlockImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t) const {
    auto const* d = AsSizedBlock(dst);
    if (!d || dst->GetTypeCode() != GetTypeCode())
        return ReportRefusedConversion(kModule, __LINE__, dst, this);
    if (d->m_size != m_size) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "CopyDataConvert sz=" << static_cast<int32_t>(d->m_size)
                                                        << ", szSrc=" << static_cast<int32_t>(m_size);
        return mgArgErr;
    }
    return CopyData(src, dstData, 0, nullptr);
}

int32_t TDSizedBlockImp::CompareForSorting(TDImp const* other) const {
    auto const* o = AsSizedBlock(other);
    return o ? SortingDifference(m_size, o->m_size) : 0;
}

bool TDBlockImp::AcceptsFlat(TDIter inner) {
    return FlatSizeOf(inner) <= kMaxSize;
}

TDImpPtr TDBlockImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDBlockImp(m_size, gNullNameImpPtr, gNullTypedefImpPtr));
}

int32_t TDBlockImp::CmpTD(TDImp const* other, int32_t) const {
    auto const* o = AsSizedBlock(other);
    return o && o->IsBlock() && o->GetSize() == m_size ? 0 : kCmpTypeDiffers;
}

TDAlignedBlockImp::TDAlignedBlockImp(TDIter flat, uint32_t version) : TDSizedBlockImp(flat, version) {
    TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
    if (inner && inner.Avail() >= kFlatAlignmentAt + 2)
        m_alignment = FlatAlignmentOf(inner);
}

bool TDAlignedBlockImp::AcceptsFlat(TDIter inner) {
    return FlatSizeOf(inner) <= kMaxSize && AcceptsAlignment(FlatAlignmentOf(inner));
}

bool TDAlignedBlockImp::IsSameAs(TDImp const& other) const {
    return TDSizedBlockImp::IsSameAs(other) && GetAlignment(0) == other.GetAlignment(0);
}

TDImpPtr TDAlignedBlockImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDAlignedBlockImp(m_size, m_alignment, gNullNameImpPtr, gNullTypedefImpPtr));
}

TDIter TDAlignedBlockImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const outer = TDSizedBlockImp::MakeFlatTD(it, allocate, options);
    if (outer)
        SetAWord(SkipTypedefWrappers(outer).Ptr() + kFlatAlignmentAt, m_alignment);
    return outer;
}

MgErr TDAlignedBlockImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    TDSizedBlockImp::FlattenTDPartsForSaving(writer);
    writer->WriteI16(static_cast<int16_t>(m_alignment));
    return mgNoErr;
}

MgErr TDAlignedBlockImp::ConstructTD(TDDataReader* reader) {
    if (MgErr err = TDSizedBlockImp::ConstructTD(reader))
        return err;
    m_alignment = static_cast<uint16_t>(reader->ReadI16());
    return AcceptsAlignment(m_alignment) ? mgNoErr : mgArgErr;
}

int32_t TDAlignedBlockImp::CmpTD(TDImp const* other, int32_t) const {
    auto const* o = AsSizedBlock(other);
    bool const same = o && o->IsAlignedBlock() && o->GetSize() == m_size && o->GetAlignment(0) == GetAlignment(0);
    return same ? 0 : kCmpTypeDiffers;
}

int32_t TDAlignedBlockImp::CompareForSorting(TDImp const* other) const {
    if (int32_t const d = TDSizedBlockImp::CompareForSorting(other))
        return d;
    return GetAlignment(0) - other->GetAlignment(0);
}
