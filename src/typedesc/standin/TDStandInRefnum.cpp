#include "typedesc/standin/TDStandInRefnum.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/TDCompare.h"
#include "typedesc/core/TDDataReader.h"
#include "typedesc/core/TDDataWriter.h"
#include "typedesc/core/TDUtility.h"
#include "typedesc/standin/TDStandInParts.h"

using namespace standin;

namespace {

constexpr uint32_t kIdentityAt = 6;

// The identity classes: a comparison by kind that finds the classes differ.
constexpr int32_t kCmpIdentityDiffers = 0x40;
constexpr int32_t kCmpRefnumKindDiffers = 0x4000;

}  // namespace

TDStandInRefnumImp::TDStandInRefnumImp(TDIter flat, uint32_t version) : TDStandInImp(flat, version), m_kind(0) {}

TDImpPtr TDStandInRefnumImp::NewFromFlat(TDIter flat, uint32_t, uint32_t version) {
    TDIter const inner = ValidInner(flat, version);
    if (!inner)
        return TDImpPtr();
    auto* td = new (std::nothrow) TDStandInRefnumImp(flat, version);
    TDImpPtr held(td);
    if (!td)
        return held;
    td->m_kind = static_cast<uint16_t>(U16At(inner, 4));
    try {
        switch (FlatRefnumIdentityClass(td->m_kind)) {
            case FlatRefnumIdentity::kIO:
                ReadFlatPadded(inner, kIdentityAt, &td->m_className);
                break;
            case FlatRefnumIdentity::kOpaque:
                td->m_opaque.assign(inner.Ptr() + kIdentityAt, inner.Ptr() + inner.Avail());
                break;
            default:
                break;
        }
    } catch (std::bad_alloc const&) {
        return TDImpPtr();
    }
    return held;
}

uint32_t TDStandInRefnumImp::IdentityBodySize() const {
    switch (FlatRefnumIdentityClass(m_kind)) {
        case FlatRefnumIdentity::kIO:
            return PaddedSize(m_className);
        case FlatRefnumIdentity::kOpaque:
            return static_cast<uint32_t>(m_opaque.size());
        default:
            return 0;
    }
}

uint32_t TDStandInRefnumImp::GetFlatTDSize(uint32_t options) const {
    return AddSize(TDImp::GetFlatTDSize(options) + 2, IdentityBodySize());
}

MgErr TDStandInRefnumImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (KnownToWriter(this, writer, index))
        return mgNoErr;
    FlatRefnumIdentity const identity = FlatRefnumIdentityClass(m_kind);
    if (identity == FlatRefnumIdentity::kOpaque)
        return mgNotSupported;
    int32_t record = 2;
    if (identity == FlatRefnumIdentity::kIO)
        record += static_cast<int32_t>(IdentityBodySize());
    return FinishSavedSize(this, record, size, writer, index);
}

uint32_t TDStandInRefnumImp::IdentityHash() const {
    uint32_t h = static_cast<uint32_t>(m_kind) * m_kind + PStrHash(m_className);
    for (uint8_t b : m_opaque)
        h = TDUtilityRotateLeft(h + b, 1);
    return h;
}

uint32_t TDStandInRefnumImp::MembersHash(uint32_t common) const {
    return common + IdentityHash();
}

bool TDStandInRefnumImp::SameMembers(TDStandInRefnumImp const& o) const {
    return m_kind == o.m_kind && m_className == o.m_className && m_opaque == o.m_opaque;
}

TDImpPtr TDStandInRefnumImp::NewInstance() const {
    return new (std::nothrow) TDStandInRefnumImp(m_kind);
}

void TDStandInRefnumImp::CopyMembers(TDStandInRefnumImp& c) const {
    c.m_className = m_className;
    c.m_opaque = m_opaque;
}

void TDStandInRefnumImp::WriteFlatParts(TDIter, TDIter d, uint32_t) const {
    SetAWord(d.Ptr() + 4, m_kind);
    switch (FlatRefnumIdentityClass(m_kind)) {
        case FlatRefnumIdentity::kIO:
            WriteFlatPadded(d, kIdentityAt, m_className);
            break;
        case FlatRefnumIdentity::kOpaque:
            if (!m_opaque.empty())
                MoveBlock(m_opaque.data(), d.Ptr() + kIdentityAt, static_cast<uint32_t>(m_opaque.size()));
            break;
        default:
            break;
    }
}

MgErr TDStandInRefnumImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    FlatRefnumIdentity const identity = FlatRefnumIdentityClass(m_kind);
    if (identity == FlatRefnumIdentity::kOpaque)
        return mgNotSupported;
    writer->WriteI16(static_cast<int16_t>(m_kind));
    if (identity == FlatRefnumIdentity::kIO)
        WriteSavedPadded(writer, m_className);
    return mgNoErr;
}

MgErr TDStandInRefnumImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    switch (FlatRefnumIdentityClass(m_kind)) {
        case FlatRefnumIdentity::kIO:
            ReadSavedPadded(reader, &m_className);
            break;
        case FlatRefnumIdentity::kOpaque:
            return mgNotSupported;
        default:
            break;
    }
    return mgNoErr;
}

int32_t TDStandInRefnumImp::CmpTD(TDImp const* other, int32_t) const {
    auto const* o = other->GetTypeCode() == 0x70 ? AsSame<TDStandInRefnumImp>(other) : nullptr;
    if (!o)
        return kCmpTypeDiffers;
    if (o->m_kind != m_kind)
        return kCmpRefnumKindDiffers;
    return m_className == o->m_className && m_opaque == o->m_opaque ? 0 : kCmpIdentityDiffers;
}

int32_t TDStandInRefnumImp::CompareForSorting(TDImp const* other) const {
    auto const* o = AsSame<TDStandInRefnumImp>(other);
    if (!o)
        return 0;
    if (int32_t d = static_cast<int32_t>(m_kind) - static_cast<int32_t>(o->m_kind))
        return d;
    if (int32_t d = PStrOrder(m_className, o->m_className))
        return d;
    if (m_opaque != o->m_opaque)
        return m_opaque < o->m_opaque ? -1 : 1;
    return 0;
}
