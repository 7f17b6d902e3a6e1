/*
 * Describes a block of m_count copies of one element at a fixed stride and runs data operations
 * over them. GetStride gives the distance between copies, DataSizeCore multiplies it by the count,
 * and Copies gives the number of copies to visit, 0 when there is no element or no usable size.
 * Data operations loop up to that number and hand each copy to the element; those that return an
 * error code stop at the first one. The flat, saved and compared forms add the count to what
 * TDBlockContainerImp does for the element.
 */
#include <algorithm>
#include <new>

#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDBlockContainer.h"
#include "typedesc/container/TDCodeGenAlign.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDKindHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDBlock";
constexpr uint32_t kFlatCountAt = 4;
constexpr int32_t kCmpCountDiffers = 0x1000;
constexpr int32_t kNoSize = -1;

template <class T>
T* At(T* base, uint32_t i, int32_t stride) {
    // Widened to size_t before multiplying, so the offset is not limited to 32 bits where size_t
    // is larger. The stride must not be negative; callers loop only while Copies is above 0, which
    // guarantees that. A null base stays null for every copy.
    return base ? base + static_cast<size_t>(i) * static_cast<uint32_t>(stride) : nullptr;
}

}  // namespace

TDRepeatedBlockImp::TDRepeatedBlockImp(TDIter flat, uint32_t version) : TDBlockContainerImp(flat, version) {
    TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
    // With fewer than 6 bytes the count is not read. The cast keeps 0xFFFF as 65535.
    if (inner && inner.Avail() >= kFlatCountAt + 2)
        m_count = static_cast<uint16_t>(GetAWord(inner.Ptr() + kFlatCountAt));
}

TDImpPtr TDRepeatedBlockImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDImpPtr td = NewPlainLeafFromFlat<TDRepeatedBlockImp>(flat, version);
    auto* const block = static_cast<TDRepeatedBlockImp*>(td.get());
    // The element has to be in place before the size can be checked; a block whose size does not
    // fit 32 signed bits gives null.
    return block && block->ReadFlatElt(flat, options, version, true) && block->DataSizeCore(0) >= 0 ? td
                                                                                                     : TDImpPtr();
}

int32_t TDRepeatedBlockImp::GetStride(int32_t mode) const {
    if (!m_elt)
        return 0;
    int32_t const size = m_elt->DataSizeCore(mode);
    // An unusable size is passed on before alignment could alter the -1. An element of 5 bytes
    // that is padded to 8 gives a stride of 8.
    return size < 0 ? kNoSize : m_elt->AlignDatumCore(size, mode);
}

uint32_t TDRepeatedBlockImp::Copies() const {
    // A result above 0 also promises a non-null element and a positive size, which the loops below
    // rely on without testing again.
    return m_elt && DataSizeCore(0) > 0 ? m_count : 0;
}

uint32_t TDRepeatedBlockImp::GetFlatTDSize(uint32_t options) const {
    return std::min(TDBlockContainerImp::GetFlatTDSize(options) + 2, kFlatTDMaxSize + 1);
}

uint32_t TDRepeatedBlockImp::ComputeHash() const {
    return TDBlockContainerImp::ComputeHash() + m_count;
}

bool TDRepeatedBlockImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    auto const* o = dynamic_cast<TDRepeatedBlockImp const*>(&other);
    return o && TDBlockContainerImp::IsSameAs(other) && m_count == o->m_count;
}

TDImpPtr TDRepeatedBlockImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDRepeatedBlockImp(m_count, TDImpPtr(), gNullNameImpPtr, gNullTypedefImpPtr));
}

TDIter TDRepeatedBlockImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    // Refused before the base class allocates anything, so there is no block to free.
    if (m_count > kMaxFlatCount)
        return TDIter();
    TDIter const outer = TDBlockContainerImp::MakeFlatTD(it, allocate, options);
    if (outer)
        SetAWord(SkipTypedefWrappers(outer).Ptr() + kFlatCountAt, static_cast<int32_t>(m_count));
    return outer;
}

MgErr TDRepeatedBlockImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    // The count goes first: ConstructTD reads it first and ConvertTDIndicesToTDImpPtrs skips its 4
    // bytes.
    writer->WriteU32(m_count);
    return TDBlockContainerImp::FlattenTDPartsForSaving(writer);
}

MgErr TDRepeatedBlockImp::ConstructTD(TDDataReader* reader) {
    InvalidateHash();
    m_count = reader->ReadU32();
    if (MgErr err = TDBlockContainerImp::ConstructTD(reader))
        return err;
    return DataSizeCore(0) < 0 ? mgArgErr : mgNoErr;
}

int32_t TDRepeatedBlockImp::ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const {
    helper->Advance(4);
    return helper->Failed() ? 0 : TDBlockContainerImp::ConvertTDIndicesToTDImpPtrs(helper);
}

int32_t TDRepeatedBlockImp::DataSizeCore(int32_t mode) const {
    int32_t const stride = GetStride(mode);
    if (stride < 0)
        return kNoSize;
    // The 64-bit product cannot overflow even with the largest count and stride. 70000 copies at a
    // stride of 40000 make 2800000000, above INT32_MAX, so the result is kNoSize.
    int64_t const size = static_cast<int64_t>(m_count) * stride;
    return size > INT32_MAX ? kNoSize : static_cast<int32_t>(size);
}

int32_t TDRepeatedBlockImp::GetAlignment(int32_t mode) const {
    if (CodeGenAlignMode() == kCodeGenAlignMode8)
        return kCodeGenMaxAlignment;
    return m_elt ? m_elt->GetAlignment(mode) : 1;
}

int32_t TDRepeatedBlockImp::DefinedType(int32_t mode) const {
    return m_count && m_elt ? m_elt->DefinedType(mode) : 0;
}

MgErr TDRepeatedBlockImp::InflateDefData(void* data, int32_t flag) const {
    uint32_t const n = Copies();
    if (!n)
        return mgNoErr;
    // One clearing over the whole block also covers the padding between copies.
    if (!flag)
        ClearMem(data, static_cast<uint32_t>(DataSizeCore(0)));
    int32_t const stride = GetStride(0);
    for (uint32_t i = 0; i < n; ++i) {
        if (MgErr err = m_elt->InflateDefData(At(static_cast<uint8_t*>(data), i, stride), flag))
            return err;
    }
    return mgNoErr;
}

int32_t TDRepeatedBlockImp::DeflateData(void* start, void* end, int32_t mode) const {
    auto* const first = static_cast<uint8_t*>(start);
    auto* const last = static_cast<uint8_t*>(end);
    if (!first || first >= last)
        return 0;
    int32_t const stride = GetStride(0);
    uint32_t sum = 0;
    for (uint32_t i = 0, n = Copies(); i < n; ++i) {
        // With stride 8 and an end 20 bytes in, copies start at 0, 8 and 16; the third is given
        // the 4 bytes left and one at 24 is not visited.
        uint8_t* const copy = At(first, i, stride);
        if (copy >= last)
            break;
        sum += static_cast<uint32_t>(m_elt->DeflateData(copy, std::min(copy + stride, last), mode));
    }
    return static_cast<int32_t>(sum);
}

int32_t TDRepeatedBlockImp::DataShape(ShapeType shape) const {
    // A block with count 0 has no data of any shape. CopyData uses this answer to choose between
    // one block move and element copies.
    return m_count && m_elt && m_elt->DataShape(shape) ? 1 : 0;
}

int32_t TDRepeatedBlockImp::ShrinkData(void* data, void* other, int32_t mode) const {
    int32_t const stride = GetStride(0);
    uint32_t sum = 0;
    for (uint32_t i = 0, n = Copies(); i < n; ++i)
        sum += static_cast<uint32_t>(m_elt->ShrinkData(At(static_cast<uint8_t*>(data), i, stride), other, mode));
    return static_cast<int32_t>(sum);
}

int32_t TDRepeatedBlockImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    uint32_t const copies = Copies();
    if (!reader || !reader->GetBuffer() || count <= 0 || !copies)
        return 0;
    // The count is in blocks, so 2 blocks of 3 copies are 6 elements. Their spacing runs on
    // unbroken from block to block, as a block's size is its count times the stride.
    int64_t const total = static_cast<int64_t>(count) * copies;
    if (total > INT32_MAX) {
        if (err)
            *err = mFullErr;
        return 0;
    }
    // The bytes consumed are taken from the buffer's own counter, not from the elements' results.
    uint32_t const before = reader->GetBuffer()->GetBytesRead();
    int32_t const stride = GetStride(0);
    // Without padding between the elements a single call can read them all as one run.
    if (stride == m_elt->DataSizeCore(0)) {
        m_elt->ReadData(reader, data, static_cast<int32_t>(total), err);
    } else {
        // Copies apart from each other: one at a time.
        for (int64_t i = 0; i < total && !(err && *err); ++i)
            m_elt->ReadData(reader, At(static_cast<uint8_t*>(data), static_cast<uint32_t>(i), stride), 1, err);
    }
    return static_cast<int32_t>(reader->GetBuffer()->GetBytesRead() - before);
}

MgErr TDRepeatedBlockImp::CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const {
    uint32_t const n = Copies();
    if (!n)
        return mgNoErr;
    if (!DataShape(1)) {
        MoveBlock(src, dst, static_cast<uint32_t>(DataSizeCore(0)));
        return mgNoErr;
    }
    int32_t const stride = GetStride(0);
    for (uint32_t i = 0; i < n; ++i) {
        if (MgErr err = m_elt->CopyData(At(static_cast<uint8_t const*>(src), i, stride),
                                        At(static_cast<uint8_t*>(dst), i, stride), options, context))
            return err;
    }
    return mgNoErr;
}

MgErr TDRepeatedBlockImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData,
                                              int32_t options) const {
    auto const* d = dynamic_cast<TDRepeatedBlockImp const*>(dst);
    if (!d) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "CopyDataConvert:  destination is not a repeated block!";
        return mgArgErr;
    }
    if (d->m_count != m_count) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "CopyDataConvert elts=" << d->m_count << ", eltsSrc=" << m_count;
        return mgArgErr;
    }
    uint32_t const n = Copies();
    // The counts match here, so the target has no copies only if its element is missing or has
    // size 0 or no usable size. With n = 0 nothing is refused.
    if (n && !d->Copies())
        return ReportRefusedConversion(kModule, __LINE__, dst, this);
    // Each side has its own stride: with 4 in the source and 8 in the target, copy 2 goes from
    // offset 8 to offset 16.
    int32_t const srcStride = GetStride(0);
    int32_t const dstStride = d->GetStride(0);
    for (uint32_t i = 0; i < n; ++i) {
        if (MgErr err = CopyDataConvertImp(m_elt.get(), d->m_elt.get(), At(static_cast<uint8_t const*>(src), i, srcStride),
                                           At(static_cast<uint8_t*>(dstData), i, dstStride), options))
            return err;
    }
    return mgNoErr;
}

MgErr TDRepeatedBlockImp::ResetToDefaultData(void* data) const {
    // This may be kNoSize, but Copies is then 0 and the stride goes unused.
    int32_t const stride = GetStride(0);
    for (uint32_t i = 0, n = Copies(); i < n; ++i) {
        if (MgErr err = m_elt->ResetToDefaultData(At(static_cast<uint8_t*>(data), i, stride)))
            return err;
    }
    return mgNoErr;
}

int32_t TDRepeatedBlockImp::CmpTD(TDImp const* other, int32_t options) const {
    auto const* o = dynamic_cast<TDRepeatedBlockImp const*>(other);
    if (!o)
        return kCmpTypeDiffers;
    if (o->m_count != m_count)
        return kCmpCountDiffers;
    if (m_elt == o->m_elt)
        return 0;  // neither has an element, or both the same one
    if (!m_elt || !o->m_elt)
        return kCmpTypeDiffers;
    return CmpTDs(m_elt.get(), o->m_elt.get(), options);
}

int32_t TDRepeatedBlockImp::CompareForSorting(TDImp const* other) const {
    // The count only breaks ties, after everything the base class compares.
    if (int32_t const d = TDBlockContainerImp::CompareForSorting(other))
        return d;
    auto const* o = dynamic_cast<TDRepeatedBlockImp const*>(other);
    return o ? SortingDifference(m_count, o->m_count) : 0;
}
