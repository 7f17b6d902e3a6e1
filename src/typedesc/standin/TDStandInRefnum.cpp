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

bool HasDataShape(uint16_t kind, bool samplix) {
    return kind == 14 || kind == 15 || kind == 21 || kind == 29 || samplix;
}

TDStandInPStr PStrOf(char const* text) {
    size_t const n = text ? std::min<size_t>(std::strlen(text), 255) : 0;
    TDStandInPStr s(n ? n + 1 : 0);
    if (n) {
        s[0] = static_cast<uint8_t>(n);
        std::memcpy(s.data() + 1, text, n);
    }
    return s;
}

// The identity classes: a comparison by kind that finds the classes differ.
constexpr int32_t kCmpIdentityDiffers = 0x40;
constexpr int32_t kCmpRefnumKindDiffers = 0x4000;
constexpr int32_t kCmpRefnumTagAsString = 0x10;
constexpr int32_t kCmpRefnumUntyped = 0x1;

}  // namespace

TDStandInRefnumImp::TDStandInRefnumImp(uint16_t kind, char const* className, bool samplix)
    : m_kind(kind), m_samplix(samplix), m_className(PStrOf(className)) {}

TDStandInRefnumImp::TDStandInRefnumImp(TDIter flat, uint32_t version, bool samplix)
    : TDStandInImp(flat, version), m_kind(0), m_samplix(samplix) {}

TDImpPtr TDStandInRefnumImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version, bool samplix) {
    TDIter const inner = ValidInner(flat, version);
    if (!inner)
        return TDImpPtr();
    auto* td = new (std::nothrow) TDStandInRefnumImp(flat, version, samplix);
    TDImpPtr held(td);
    if (!td)
        return held;
    td->m_kind = static_cast<uint16_t>(U16At(inner, 4));
    try {
        switch (FlatRefnumIdentityClass(td->m_kind)) {
            case FlatRefnumIdentity::kContainer: {
                uint32_t const at = FlatTDContainedTypeOffset(inner);
                if (FlatTDWhole(inner.Advance(at))) {
                    td->m_contained = BuildPart(inner, at, options, version);
                    if (!td->m_contained)
                        return TDImpPtr();
                }
                break;
            }
            case FlatRefnumIdentity::kIO:
                ReadFlatPadded(inner, kIdentityAt, &td->m_className);
                break;
            case FlatRefnumIdentity::kUserDefined:
                ReadFlatPadded(inner, ReadFlatPadded(inner, kIdentityAt, &td->m_kindName), &td->m_className);
                break;
            case FlatRefnumIdentity::kOpaque:
                td->m_opaque.assign(inner.Ptr() + kIdentityAt, inner.Ptr() + inner.Avail());
                break;
            case FlatRefnumIdentity::kBasic:
            case FlatRefnumIdentity::kInvalid:
                break;
        }
    } catch (std::bad_alloc const&) {
        return TDImpPtr();
    }
    return held;
}

uint32_t TDStandInRefnumImp::IdentityBodySize() const {
    switch (FlatRefnumIdentityClass(m_kind)) {
        case FlatRefnumIdentity::kContainer:
            return FlatSize(m_contained, 0);
        case FlatRefnumIdentity::kIO:
            return PaddedSize(m_className);
        case FlatRefnumIdentity::kUserDefined:
            return PaddedSize(m_kindName) + PaddedSize(m_className);
        case FlatRefnumIdentity::kOpaque:
            return static_cast<uint32_t>(m_opaque.size());
        default:
            return 0;
    }
}

uint32_t TDStandInRefnumImp::GetFlatTDSize(uint32_t options) const {
    uint32_t const body = FlatRefnumIdentityClass(m_kind) == FlatRefnumIdentity::kContainer
                              ? FlatSize(m_contained, options)
                              : IdentityBodySize();
    return AddSize(TDImp::GetFlatTDSize(options) + 2, body);
}

MgErr TDStandInRefnumImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (KnownToWriter(this, writer, index))
        return mgNoErr;
    int32_t record = 2;
    int32_t others = 0;
    switch (FlatRefnumIdentityClass(m_kind)) {
        case FlatRefnumIdentity::kContainer:
            record += 2;
            if (m_contained) {
                if (MgErr err = SizePart(m_contained, writer, &record, &others))
                    return err;
            }
            break;
        case FlatRefnumIdentity::kIO:
        case FlatRefnumIdentity::kUserDefined:
            record += static_cast<int32_t>(IdentityBodySize());
            break;
        case FlatRefnumIdentity::kOpaque:
            return mgNotSupported;
        default:
            break;
    }
    return FinishSavedSize(this, record, others, size, writer, index);
}

uint32_t TDStandInRefnumImp::IdentityHash() const {
    uint32_t h = static_cast<uint32_t>(m_kind) * m_kind + PartHash(m_contained) + PStrHash(m_className) +
                 TDUtilityRotateLeft(PStrHash(m_kindName), 1) + (m_samplix ? 1u : 0u);
    for (uint8_t b : m_opaque)
        h = TDUtilityRotateLeft(h + b, 1);
    return h;
}

uint32_t TDStandInRefnumImp::MembersHash(uint32_t common) const {
    return common + IdentityHash();
}

bool TDStandInRefnumImp::SameMembers(TDStandInRefnumImp const& o) const {
    return m_kind == o.m_kind && m_samplix == o.m_samplix && m_className == o.m_className &&
           m_kindName == o.m_kindName && m_opaque == o.m_opaque && SamePart(m_contained, o.m_contained);
}

TDImpPtr TDStandInRefnumImp::NewInstance() const {
    return new (std::nothrow) TDStandInRefnumImp(m_kind, nullptr, m_samplix);
}

void TDStandInRefnumImp::CopyMembers(TDStandInRefnumImp& c, TDStandInCopy how) const {
    c.m_className = m_className;
    c.m_kindName = m_kindName;
    c.m_opaque = m_opaque;
    c.m_contained = CopyPart(m_contained, how);
}

void TDStandInRefnumImp::WriteFlatParts(TDIter, TDIter d, uint32_t options) const {
    SetAWord(d.Ptr() + 4, m_kind);
    switch (FlatRefnumIdentityClass(m_kind)) {
        case FlatRefnumIdentity::kContainer:
            if (m_contained)
                m_contained->MakeFlatTD(d.Advance(kIdentityAt), 0, options);
            break;
        case FlatRefnumIdentity::kIO:
            WriteFlatPadded(d, kIdentityAt, m_className);
            break;
        case FlatRefnumIdentity::kUserDefined:
            WriteFlatPadded(d, WriteFlatPadded(d, kIdentityAt, m_kindName), m_className);
            break;
        case FlatRefnumIdentity::kOpaque:
            if (!m_opaque.empty())
                MoveBlock(m_opaque.data(), d.Ptr() + kIdentityAt, static_cast<uint32_t>(m_opaque.size()));
            break;
        default:
            break;
    }
}

MgErr TDStandInRefnumImp::FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const {
    if (MgErr err = WritePartFirst(m_contained, writer))
        return err;
    return TDImp::FlattenTDForSaving(writer, index);
}

MgErr TDStandInRefnumImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    FlatRefnumIdentity const identity = FlatRefnumIdentityClass(m_kind);
    if (identity == FlatRefnumIdentity::kOpaque)
        return mgNotSupported;
    writer->WriteI16(static_cast<int16_t>(m_kind));
    switch (identity) {
        case FlatRefnumIdentity::kContainer:
            writer->WriteI16(m_contained ? 1 : 0);
            return m_contained ? WritePartIndex(m_contained, writer) : mgNoErr;
        case FlatRefnumIdentity::kIO:
            WriteSavedPadded(writer, m_className);
            break;
        case FlatRefnumIdentity::kUserDefined:
            WriteSavedPadded(writer, m_className);
            WriteSavedPadded(writer, m_kindName);
            break;
        default:
            break;
    }
    return mgNoErr;
}

MgErr TDStandInRefnumImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    switch (FlatRefnumIdentityClass(m_kind)) {
        case FlatRefnumIdentity::kContainer:
            if (reader->ReadI16()) {
                m_contained = reader->ReadTDRef();
                if (!m_contained)
                    return bogusError;
            }
            break;
        case FlatRefnumIdentity::kIO:
            ReadSavedPadded(reader, &m_className);
            break;
        case FlatRefnumIdentity::kUserDefined:
            ReadSavedPadded(reader, &m_className);
            ReadSavedPadded(reader, &m_kindName);
            break;
        case FlatRefnumIdentity::kOpaque:
            return mgNotSupported;
        default:
            break;
    }
    return mgNoErr;
}

int32_t TDStandInRefnumImp::DataShape(ShapeType shape) const {
    return shape == 0 && HasDataShape(m_kind, m_samplix) ? 2 : 0;
}

int32_t TDStandInRefnumImp::CmpTD(TDImp const* other, int32_t options) const {
    int32_t const otherCode = other->GetTypeCode();
    if (IsRefnumTag() && (otherCode == 0x30 || otherCode == 0x3F))
        return kCmpRefnumTagAsString;
    if (otherCode != 0x70)
        return kCmpTypeDiffers;
    auto const* o = AsSame<TDStandInRefnumImp>(other);
    if (!o)
        return kCmpTypeDiffers;
    if (o->m_kind == m_kind) {
        if (!m_contained || !o->m_contained) {
            if (m_contained != o->m_contained)
                return kCmpIdentityDiffers;
        } else if (int32_t r = PartCmp(m_contained, o->m_contained, options)) {
            return r;
        }
        bool const same = m_className == o->m_className && m_kindName == o->m_kindName && m_opaque == o->m_opaque;
        return same ? 0 : kCmpIdentityDiffers;
    }
    if (IsRefnumTag() || o->IsRefnumTag() || (m_kind && o->m_kind))
        return kCmpRefnumKindDiffers;
    return kCmpRefnumUntyped;
}

int32_t TDStandInRefnumImp::CompareForSorting(TDImp const* other) const {
    auto const* o = AsSame<TDStandInRefnumImp>(other);
    if (!o)
        return 0;
    if (int32_t d = static_cast<int32_t>(m_kind) - static_cast<int32_t>(o->m_kind))
        return d;
    if (int32_t d = PStrOrder(m_className, o->m_className))
        return d;
    if (int32_t d = PStrOrder(m_kindName, o->m_kindName))
        return d;
    if (m_opaque != o->m_opaque)
        return m_opaque < o->m_opaque ? -1 : 1;
    return PartOrder(m_contained, o->m_contained);
}

int32_t TDStandInRefnumImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) {
    return TraverseWithPart(this, m_contained, visit, context, recurse);
}

bool TDStandInRefnumImp::IsContainerRef() const {
    return FlatRefnumIdentityClass(m_kind) == FlatRefnumIdentity::kContainer;
}

void TDStandInRefnumImp::SetContained(TDImpPtr const& td) {
    InvalidateHash();
    m_contained = td;
}
