#include "typedesc/standin/TDStandInSingle.h"

#include <new>

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/FlattenedTypeCache.h"
#include "typedesc/core/TDCompare.h"
#include "typedesc/core/TDDataReader.h"
#include "typedesc/core/TDDataWriter.h"
#include "typedesc/core/TDUtility.h"
#include "typedesc/standin/TDStandInParts.h"

using namespace standin;

namespace {

constexpr uint8_t kRepeatedBlockCode = 0x64;
constexpr uint8_t kPtrToCode = 0x83;
constexpr uint8_t kSubArrayCode = 0x4F;

bool IsArrayCode(uint8_t code) {
    return code == 0x40 || code == 0x41 || code == 0x4F;
}

}  // namespace

TDStandInSingleImp::TDStandInSingleImp(uint8_t code) : m_code(code) {
    if (IsArrayCode(code))
        m_dims.assign(1, -1);
}

TDStandInSingleImp::TDStandInSingleImp(uint8_t code, TDIter flat, uint32_t version)
    : TDStandInImp(flat, version), m_code(code) {}

uint32_t TDStandInSingleImp::EltOffset() const {
    if (IsArrayCode(m_code))
        return 6 + 4 * static_cast<uint32_t>(m_dims.size());
    return m_code == kRepeatedBlockCode ? 6 : 4;
}

TDImpPtr TDStandInSingleImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDIter const inner = ValidInner(flat, version);
    if (!inner)
        return TDImpPtr();
    auto* s = new (std::nothrow) TDStandInSingleImp(FlatTDCode(inner), flat, version);
    TDImpPtr held(s);
    if (!s)
        return held;
    try {
        if (IsArrayCode(s->m_code)) {
            auto const n = static_cast<uint32_t>(GetAWord(inner.Ptr() + 4));
            for (uint32_t i = 0; i < n; ++i)
                s->m_dims.push_back(GetALong(inner.Ptr() + 6 + 4 * i));
        }
    } catch (std::bad_alloc const&) {
        return TDImpPtr();
    }
    if (s->m_code == kRepeatedBlockCode)
        s->m_count = U16At(inner, 4);
    uint32_t const off = s->EltOffset();
    if (FlatTDWhole(inner.Advance(off))) {
        s->m_elt = BuildPart(inner, off, options, version);
        if (!s->m_elt)
            return TDImpPtr();
    }
    return held;
}

uint32_t TDStandInSingleImp::GetFlatTDSize(uint32_t options) const {
    uint32_t const parts = EltOffset() - kFlatTDHeaderSize;
    return AddSize(TDImp::GetFlatTDSize(options) + parts, FlatSize(m_elt, options));
}

MgErr TDStandInSingleImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (KnownToWriter(this, writer, index))
        return mgNoErr;
    int32_t record = 0;
    if (IsArrayCode(m_code))
        record = 2 + 4 * static_cast<int32_t>(m_dims.size());
    else if (m_code == kRepeatedBlockCode)
        record = 4;
    int32_t others = 0;
    if (m_elt) {
        if (MgErr err = SizePart(m_elt, writer, &record, &others))
            return err;
    }
    return FinishSavedSize(this, record, others, size, writer, index);
}

uint32_t TDStandInSingleImp::MembersHash(uint32_t common) const {
    uint32_t h = common + PartHash(m_elt) + m_count;
    for (size_t i = 0; i < m_dims.size(); ++i)
        h = TDUtilityRotateLeft(h + static_cast<uint32_t>(m_dims[i]), static_cast<uint32_t>(i + 1));
    return h;
}

bool TDStandInSingleImp::SameMembers(TDStandInSingleImp const& o) const {
    return m_dims == o.m_dims && m_count == o.m_count && SamePart(m_elt, o.m_elt);
}

TDImpPtr TDStandInSingleImp::NewInstance() const {
    return new (std::nothrow) TDStandInSingleImp(m_code);
}

void TDStandInSingleImp::CopyMembers(TDStandInSingleImp& c, TDStandInCopy how) const {
    c.m_dims = m_dims;
    c.m_count = m_count;
    c.m_elt = CopyPart(m_elt, how);
}

void TDStandInSingleImp::WriteFlatParts(TDIter, TDIter d, uint32_t options) const {
    if (IsArrayCode(m_code)) {
        SetAWord(d.Ptr() + 4, static_cast<int32_t>(m_dims.size()));
        for (size_t i = 0; i < m_dims.size(); ++i)
            SetALong(d.Ptr() + 6 + 4 * i, m_dims[i]);
    } else if (m_code == kRepeatedBlockCode) {
        SetAWord(d.Ptr() + 4, static_cast<int32_t>(m_count));
    }
    if (m_elt)
        m_elt->MakeFlatTD(d.Advance(EltOffset()), 0, options);
}

MgErr TDStandInSingleImp::FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const {
    if (MgErr err = WritePartFirst(m_elt, writer))
        return err;
    return TDImp::FlattenTDForSaving(writer, index);
}

MgErr TDStandInSingleImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    if (IsArrayCode(m_code)) {
        writer->WriteI16(static_cast<int16_t>(m_dims.size()));
        for (int32_t dim : m_dims)
            writer->WriteI32(dim);
    } else if (m_code == kRepeatedBlockCode) {
        writer->WriteU32(m_count);
    }
    return WritePartIndex(m_elt, writer);
}

MgErr TDStandInSingleImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    if (IsArrayCode(m_code)) {
        int32_t const n = reader->ReadI16();
        if (n < 0)
            return bogusError;
        m_dims.clear();
        try {
            for (int32_t i = 0; i < n && !reader->GetError(); ++i)
                m_dims.push_back(reader->ReadI32());
        } catch (std::bad_alloc const&) {
            return mFullErr;
        }
    } else if (m_code == kRepeatedBlockCode) {
        m_count = reader->ReadU32();
    }
    m_elt = reader->ReadTDRef();
    return m_elt ? mgNoErr : bogusError;
}

int32_t TDStandInSingleImp::ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const {
    if (IsArrayCode(m_code)) {
        int32_t const n = helper->ReadI16();
        if (n < 0)
            helper->Fail();
        else
            helper->Advance(4u * static_cast<uint32_t>(n));
    } else if (m_code == kRepeatedBlockCode) {
        helper->Advance(4);
    }
    return helper->Failed() ? 0 : helper->ConvertIndex();
}

int32_t TDStandInSingleImp::DataSizeCore(int32_t n) const {
    // A sub-array is its record: the first element's address, then a (size,
    // stride) pair of int32 per dimension.
    if (m_code == kSubArrayCode)
        return kPointerSize + 8 * static_cast<int32_t>(m_dims.size());
    if (IsArrayCode(m_code) || m_code == kPtrToCode)
        return kPointerSize;
    if (!m_elt || IsVoidBlock())
        return 0;
    int32_t const elt = m_elt->DataSizeCore(n);
    return IsRepeatedBlock() ? static_cast<int32_t>(m_count * static_cast<uint32_t>(elt)) : elt;
}

int32_t TDStandInSingleImp::GetAlignment(int32_t n) const {
    if (IsArrayCode(m_code) || m_code == kPtrToCode)
        return kPointerSize;
    return m_elt && !IsVoidBlock() ? m_elt->GetAlignment(n) : 1;
}

int32_t TDStandInSingleImp::CmpTD(TDImp const* other, int32_t options) const {
    if (int32_t r = TDImp::CmpTD(other, options))
        return r;
    auto const* o = AsSame<TDStandInSingleImp>(other);
    if (!o)
        return kCmpTypeDiffers;
    if (m_dims.size() != o->m_dims.size() || m_count != o->m_count)
        return kCmpTypeDiffers;
    if (!m_elt || !o->m_elt)
        return m_elt == o->m_elt ? 0 : kCmpTypeDiffers;
    return PartCmp(m_elt, o->m_elt, options);
}

int32_t TDStandInSingleImp::CompareForSorting(TDImp const* other) const {
    auto const* o = AsSame<TDStandInSingleImp>(other);
    if (!o)
        return 0;
    if (m_dims != o->m_dims)
        return m_dims < o->m_dims ? -1 : 1;
    if (m_count != o->m_count)
        return m_count < o->m_count ? -1 : 1;
    return PartOrder(m_elt, o->m_elt);
}

int32_t TDStandInSingleImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) {
    return TraverseWithPart(this, m_elt, visit, context, recurse);
}

int32_t TDStandInSingleImp::GetFixedSizeProduct() const {
    if (!IsArrayCode(m_code))
        return -1;
    uint32_t product = 1;
    for (int32_t dim : m_dims) {
        if (dim < 0)
            return -1;
        product *= static_cast<uint32_t>(dim);
    }
    return static_cast<int32_t>(product);
}

bool TDStandInSingleImp::IsArrayBase() const {
    return IsArrayCode(m_code);
}

bool TDStandInSingleImp::IsArray() const {
    return m_code == 0x40 || m_code == 0x4F;
}

bool TDStandInSingleImp::IsArrayOnly() const {
    return m_code == 0x40;
}

bool TDStandInSingleImp::IsSubArrayOnly() const {
    return m_code == 0x4F;
}

bool TDStandInSingleImp::IsArrayDataPtr() const {
    return m_code == 0x41;
}

void TDStandInSingleImp::SetElt(TDImpPtr const& elt) {
    InvalidateHash();
    m_elt = elt;
}

void TDStandInSingleImp::SetDims(std::vector<int32_t> const& dims) {
    InvalidateHash();
    m_dims = dims;
}

void TDStandInSingleImp::SetCount(uint32_t count) {
    InvalidateHash();
    m_count = count;
}
