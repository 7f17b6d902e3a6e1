#include "typedesc/container/TDArray.h"

#include <algorithm>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/container/TDContainerSaved.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

CPStrList gRealMatrixName;
CPStrList gComplexMatrixName;

namespace {

constexpr uint32_t kFlatCountAt = 4;
constexpr uint32_t kFlatDimsAt = 6;
constexpr int32_t kMaxProductBits = 29;

// Comparison options and result bits of arrays.
constexpr int32_t kCmpIgnoreShape = 0x10;
constexpr int32_t kCmpArrayAsCluster = 0x4000;
constexpr int32_t kCmpShapeDiffers = 0x8;
constexpr int32_t kCmpShapeNarrower = 0xA;
constexpr int32_t kCmpDimCountDiffers = 0x200;
constexpr int32_t kBooleanCode = 0x21;

uint32_t FlatEltAt(uint32_t n) {
    return kFlatDimsAt + 4 * n;
}

// Exactly one of the two is dynamic measurement data.
bool OneIsDynamic(TDImp const* a, TDImp const* b) {
    return a->IsRapidelDynamic() != b->IsRapidelDynamic();
}

int32_t DimDifference(int32_t a, int32_t b) {
    if (a == kVariableDim)
        return kCmpShapeDiffers;
    if (a < kVariableDim)
        return kCmpShapeNarrower;
    return (a & INT32_MAX) < (b & INT32_MAX) ? kCmpShapeNarrower : kCmpShapeDiffers;
}

}  // namespace

int32_t TDArrayBaseImp::GetDeclaredEltCount() const {
    int32_t product = 1;
    int32_t mask = kFixedDim;
    for (int32_t const v : m_dims) {
        if (v == kVariableDim)
            return kVariableDim;
        mask &= v;
        int32_t const size = v & INT32_MAX;
        if (NumSignificantBits(product) + NumSignificantBits(size) > kMaxProductBits)
            return kDeclaredOverflow;
        product *= size;
    }
    return product == 0 ? 0 : product | mask;
}

MgErr TDArrayBaseImp::SetNumDims(int32_t n) {
    InvalidateHash();
    try {
        m_dims.resize(n < 0 ? 0 : static_cast<size_t>(n), kVariableDim);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

MgErr TDArrayBaseImp::InsertDim(int32_t value, int32_t i) {
    InvalidateHash();
    size_t const at = i >= 0 && static_cast<size_t>(i) < m_dims.size() ? static_cast<size_t>(i) : m_dims.size();
    try {
        m_dims.insert(m_dims.begin() + static_cast<std::ptrdiff_t>(at), value);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

MgErr TDArrayBaseImp::SetDimSize(uint32_t i, int32_t value) {
    InvalidateHash();
    if (i >= m_dims.size())
        return mgArgErr;
    m_dims[i] = value;
    return mgNoErr;
}

MgErr TDArrayBaseImp::RemoveDim(uint32_t i) {
    InvalidateHash();
    if (i >= m_dims.size())
        return mgArgErr;
    m_dims.erase(m_dims.begin() + i);
    return mgNoErr;
}

MgErr TDArrayBaseImp::RemoveAllDims() {
    InvalidateHash();
    DimList().swap(m_dims);
    return mgNoErr;
}

uint32_t TDArrayBaseImp::GetFlatTDSize(uint32_t options) const {
    uint64_t const size = static_cast<uint64_t>(TDSingleContainerImp::GetFlatTDSize(options)) + 2 + 4 * m_dims.size();
    return static_cast<uint32_t>(std::min<uint64_t>(size, kFlatTDMaxSize + 1));
}

MgErr TDArrayBaseImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    SavedRecordSize record;
    if (record.Known(this, writer, index))
        return mgNoErr;
    record.AddBytes(2 + 4 * GetNumDims());
    if (m_elt) {
        if (MgErr err = record.AddElement(m_elt, writer))
            return err;
    }
    return record.Finish(this, size, writer, index);
}

uint32_t TDArrayBaseImp::ComputeHash() const {
    uint32_t h = TDSingleContainerImp::ComputeHash();
    for (size_t i = 0; i < m_dims.size(); ++i)
        h += TDUtilityRotateLeft(static_cast<uint32_t>(m_dims[i]), static_cast<uint32_t>((i + 1) % 32));
    return h;
}

bool TDArrayBaseImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    auto const* o = dynamic_cast<TDArrayBaseImp const*>(&other);
    return o && TDSingleContainerImp::IsSameAs(other) && m_dims == o->m_dims;
}

void TDArrayBaseImp::MemberCloneOrCheckOut(TDImpPtr& copy) const {
    TDSingleContainerImp::MemberCloneOrCheckOut(copy);
    if (copy)
        static_cast<TDArrayBaseImp&>(*copy).m_dims = m_dims;
}

void TDArrayBaseImp::MemberCheckIn(TDImpPtr& copy) const {
    TDSingleContainerImp::MemberCheckIn(copy);
    if (copy)
        static_cast<TDArrayBaseImp&>(*copy).m_dims = m_dims;
}

int32_t TDArrayBaseImp::UnephemeralizeTD(int32_t queryOnly) {
    int32_t r = TDImp::UnephemeralizeTD(queryOnly);
    InvalidateHash();
    bool replaced = false;
    return r | UnephemeralizePart(m_elt, queryOnly, replaced);
}

bool TDArrayBaseImp::ReadFlatParts(TDIter inner, uint32_t options, uint32_t version) {
    auto const n = static_cast<uint32_t>(GetAWord(inner.Ptr() + kFlatCountAt));
    try {
        m_dims.resize(n);
    } catch (std::bad_alloc const&) {
        return false;
    }
    for (uint32_t i = 0; i < n; ++i)
        m_dims[i] = GetALong(inner.Ptr() + kFlatDimsAt + 4 * i);
    // As for the pointer to a type, the element is there only when a whole
    // descriptor follows the values within the array's bytes.
    TDIter at = inner.Advance(FlatEltAt(n));
    if (!FlatTDWhole(at))
        return true;
    TDImpPtr elt;
    if (!ConstructEltTD(elt, &at, options, version))
        return false;
    m_elt = elt;
    return true;
}

TDIter TDArrayBaseImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
    if (!outer)
        return outer;
    TDIter const inner = SkipTypedefWrappers(outer);
    auto const n = static_cast<uint32_t>(m_dims.size());
    SetAWord(inner.Ptr() + kFlatCountAt, static_cast<int32_t>(n));
    for (uint32_t i = 0; i < n; ++i)
        SetALong(inner.Ptr() + kFlatDimsAt + 4 * i, m_dims[i]);
    if (m_elt && !m_elt->MakeFlatTD(inner.Advance(FlatEltAt(n)), 0, options)) {
        if (allocate)
            DSDisposePtr(outer.Ptr());
        return TDIter();
    }
    return outer;
}

MgErr TDArrayBaseImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    writer->WriteI16(static_cast<int16_t>(m_dims.size()));
    for (int32_t const v : m_dims)
        writer->WriteI32(v);
    return TDSingleContainerImp::FlattenTDPartsForSaving(writer);
}

MgErr TDArrayBaseImp::ConstructTD(TDDataReader* reader) {
    InvalidateHash();
    int32_t const n = reader->ReadI16();
    if (reader->GetError() || n < 0 || (n > 0 && !reader->PeekBytes(4 * static_cast<uint32_t>(n))))
        return mgArgErr;
    m_dims.clear();
    try {
        m_dims.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            m_dims.push_back(reader->ReadI32());
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return TDSingleContainerImp::ConstructTD(reader);
}

int32_t TDArrayBaseImp::ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const {
    int32_t const n = helper->ReadI16();
    if (n < 0)
        helper->Fail();
    else
        helper->Advance(4u * static_cast<uint32_t>(n));
    return helper->Failed() ? 0 : TDSingleContainerImp::ConvertTDIndicesToTDImpPtrs(helper);
}

int32_t TDArrayBaseImp::DefinedType(int32_t n) const {
    return m_elt ? m_elt->DefinedType(n) : 0;
}

int32_t TDArrayBaseImp::CmpTD(TDImp const* other, int32_t options) const {
    int32_t const eltOptions = EltCmpOptions(options);
    if ((options & kCmpArrayAsCluster) && other->IsClust() && m_dims.size() == 1 && m_dims[0] == kVariableDim) {
        if (!m_elt)
            return kCmpTypeDiffers;
        int32_t r = kCmpVariantDiffers;
        for (int32_t i = 0; i < other->GetNumElts(); ++i) {
            TDImp const* const e = other->GetEltTDImpAt(static_cast<uint32_t>(i));
            if (!e)
                return kCmpTypeDiffers;
            r |= OneIsDynamic(m_elt.get(), e) ? kCmpTypeDiffers : CmpTDs(m_elt.get(), e, eltOptions);
        }
        return r;
    }
    auto const* o = dynamic_cast<TDArrayBaseImp const*>(other);
    if (!o)
        return kCmpTypeDiffers;
    int32_t r = 0;
    bool const ignoreShape = (options & kCmpIgnoreShape) != 0;
    if (GetTypeCode() != o->GetTypeCode() && !ignoreShape)
        r |= kCmpShapeDiffers;
    if (m_dims.size() != o->m_dims.size())
        r |= kCmpDimCountDiffers;
    size_t const compared = std::min(m_dims.size(), o->m_dims.size());
    for (size_t i = 0; i < compared && !ignoreShape; ++i) {
        if (m_dims[i] != o->m_dims[i])
            r |= DimDifference(m_dims[i], o->m_dims[i]);
    }
    TDImp const* const a = m_elt.get();
    TDImp const* const b = o->m_elt.get();
    // Two arrays without an element do not differ in it.
    if (a == b)
        return r;
    if (!a || !b)
        return r | kCmpTypeDiffers;
    auto const plain = [](TDImp const* t) {
        return IsRealNumericTypeCode(t->GetTypeCode()) || t->GetTypeCode() == kBooleanCode;
    };
    if (OneIsDynamic(a, b) && (plain(a) || plain(b)))
        return r | kCmpTypeDiffers;
    return r | CmpTDs(a, b, eltOptions);
}

int32_t TDArrayBaseImp::CompareForSorting(TDImp const* other) const {
    auto const* o = dynamic_cast<TDArrayBaseImp const*>(other);
    if (!o)
        return 0;
    if (int32_t d = GetNumDims() - o->GetNumDims())
        return d;
    for (size_t i = 0; i < m_dims.size(); ++i) {
        if (int32_t const d = SortingDifference(m_dims[i], o->m_dims[i]))
            return d;
    }
    return TDSingleContainerImp::CompareForSorting(other);
}

bool TDArrayBaseImp::IsArrayFloat64Wfms() const {
    return m_dims.size() == 1 && m_elt && m_elt->IsFloat64Waveform();
}

bool TDArrayBaseImp::IsMatrixTypedef(CPStrList const& names) const {
    return m_typedef && m_dims.size() == 2 && names.Count() > 0 &&
           m_typedef->GetQualifiedName().EqualNoCase(names);
}

bool TDArrayBaseImp::IsRealMatrixTypedef() const {
    return IsMatrixTypedef(gRealMatrixName);
}

bool TDArrayBaseImp::IsComplexMatrixTypedef() const {
    return IsMatrixTypedef(gComplexMatrixName);
}

int32_t TDArrayBaseImp::GetFixedSizeProduct() const {
    int32_t const d = GetDeclaredEltCount();
    return d == kVariableDim ? -1 : d & INT32_MAX;
}

TDImpPtr TDArrayBaseImp::WithFlatParts(TDImpPtr td, TDIter flat, uint32_t options, uint32_t version) {
    auto* const array = static_cast<TDArrayBaseImp*>(td.get());
    return array && array->ReadFlatParts(SkipTypedefWrappers(FlatTDWhole(flat)), options, version) ? td : TDImpPtr();
}

// ---- the array proper

int32_t TDArrayImp::DoesWaveformHaveTimestamp() const {
    return m_elt ? m_elt->DoesWaveformHaveTimestamp() : 0;
}
