#include "typedesc/standin/TDStandInLeaf.h"

#include <algorithm>
#include <new>

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/TDCompare.h"
#include "typedesc/core/TDDataReader.h"
#include "typedesc/core/TDDataWriter.h"
#include "typedesc/standin/TDStandInParts.h"

using namespace standin;

namespace {

enum LeafTrait : uint32_t {
    kVoidTrait = 1u << 0,
    kStringBaseTrait = 1u << 1,
    kStringTrait = 1u << 2,
    kStringOnlyTrait = 1u << 3,
    kSubStringTrait = 1u << 4,
    kPictTrait = 1u << 5,
    kPathTrait = 1u << 6,
    kTagTrait = 1u << 7,
    kBoolTrait = 1u << 8,
    kPStrTrait = 1u << 9,
    kCStrTrait = 1u << 10,
    kSizedBlockTrait = 1u << 11,
    kBlockTrait = 1u << 12,
    kAlignedBlockTrait = 1u << 13,
    kPtrTrait = 1u << 14,
    kPolyVITrait = 1u << 15
};

// The datum is a pointer or handle.
constexpr int32_t kPointerDatum = -1;
// The datum size is the first field (blocks).
constexpr int32_t kSizeFromField = -2;

struct LeafKind {
    uint8_t code;
    uint8_t numFields;
    uint8_t width[2];
    int32_t dataSize;
    uint32_t traits;
};

constexpr uint32_t kStringFamily = kStringBaseTrait;

constexpr LeafKind kLeafKinds[] = {
    {0x00, 0, {0, 0}, 0, kVoidTrait},
    {0x20, 0, {0, 0}, 2, kBoolTrait},
    {0x21, 0, {0, 0}, 1, kBoolTrait},
    {0x30, 1, {4, 0}, kPointerDatum, kStringFamily | kStringTrait | kStringOnlyTrait},
    {0x32, 1, {4, 0}, kPointerDatum, kStringFamily | kPathTrait},
    {0x33, 1, {4, 0}, kPointerDatum, kStringFamily | kPictTrait},
    {0x34, 0, {0, 0}, kPointerDatum, kCStrTrait},
    {0x35, 0, {0, 0}, kPointerDatum, kPStrTrait},
    {0x37, 2, {4, 2}, kPointerDatum, kStringFamily | kTagTrait},
    {0x3F, 1, {4, 0}, kPointerDatum, kStringFamily | kStringTrait | kSubStringTrait},
    {0x60, 1, {4, 0}, kSizeFromField, kSizedBlockTrait | kBlockTrait},
    {0x63, 2, {4, 2}, kSizeFromField, kSizedBlockTrait | kAlignedBlockTrait},
    {0x80, 0, {0, 0}, kPointerDatum, kPtrTrait},
    {0xF2, 1, {4, 0}, 0, kPolyVITrait},
};

LeafKind const& KindOf(uint8_t code) {
    for (LeafKind const& k : kLeafKinds) {
        if (k.code == code)
            return k;
    }
    return kLeafKinds[0];
}

constexpr uint8_t kTagCode = 0x37;
constexpr int32_t kUserDefinedTagKind = 5;
constexpr uint32_t kTagClassVersion = 0x08102000;
constexpr uint8_t kBooleanCode = 0x21;
constexpr uint8_t kBooleanU16Code = 0x20;
constexpr uint32_t kBooleanU16Style = kTDKindFlag16;
// The result bit of strings of other bounds and the option that ignores it.
constexpr int32_t kCmpStringBounds = 0x8;
constexpr int32_t kCmpStringBoundsIgnored = 0x10;

int32_t ReadField(TDIter d, uint32_t off, uint8_t width) {
    return width == 4 ? GetALong(d.Ptr() + off) : GetAWord(d.Ptr() + off);
}

void WriteField(TDIter d, uint32_t off, uint8_t width, int32_t v) {
    if (width == 4)
        SetALong(d.Ptr() + off, v);
    else
        SetAWord(d.Ptr() + off, v);
}

}  // namespace

TDStandInLeafImp::TDStandInLeafImp(uint8_t code, int32_t field0, int32_t field1) : m_code(code) {
    m_fields[0] = field0;
    m_fields[1] = field1;
}

TDStandInLeafImp::TDStandInLeafImp(uint8_t code, TDIter flat, uint32_t version) : TDStandInImp(flat, version), m_code(code) {}

TDImpPtr TDStandInLeafImp::NewFromFlat(TDIter flat, uint32_t, uint32_t version) {
    TDIter const inner = ValidInner(flat, version);
    if (!inner)
        return nullptr;
    uint8_t const code = FlatTDCode(inner);
    auto* td = new (std::nothrow) TDStandInLeafImp(code, flat, version);
    TDImpPtr held(td);
    if (!td)
        return held;
    LeafKind const& kind = KindOf(code);
    uint32_t off = kFlatTDHeaderSize;
    for (uint8_t i = 0; i < kind.numFields; ++i) {
        td->m_fields[i] = ReadField(inner, off, kind.width[i]);
        off += kind.width[i];
    }
    if (td->HasClassName(version))
        ReadFlatPadded(inner, off, &td->m_className);
    if (code == kBooleanCode && (FlatTDFlags(FlatTDWhole(flat)) & kFlatFlagEphemeral))
        td->m_flags |= kTDKindFlag2;
    return held;
}

bool TDStandInLeafImp::HasClassName(uint32_t version) const {
    return m_code == kTagCode && m_fields[1] == kUserDefinedTagKind && (version == 0 || version >= kTagClassVersion);
}

TDTypeCode TDStandInLeafImp::GetTypeCode() const {
    return m_code == kBooleanCode && (m_flags & kBooleanU16Style) ? kBooleanU16Code : m_code;
}

uint32_t TDStandInLeafImp::GetFlatTDSize(uint32_t options) const {
    LeafKind const& kind = KindOf(m_code);
    uint32_t size = TDImp::GetFlatTDSize(options) + kind.width[0] + kind.width[1];
    if (HasClassName(options))
        size += PaddedSize(m_className);
    return size;
}

MgErr TDStandInLeafImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (KnownToWriter(this, writer, index))
        return mgNoErr;
    LeafKind const& kind = KindOf(m_code);
    int32_t record = kind.width[0] + kind.width[1];
    if (HasClassName(writer->GetVersion()))
        record += static_cast<int32_t>(PaddedSize(m_className));
    return FinishSavedSize(this, record, 0, size, writer, index);
}

uint32_t TDStandInLeafImp::MembersHash(uint32_t common) const {
    return common + static_cast<uint32_t>(m_fields[0]) + (static_cast<uint32_t>(m_fields[1]) << 16) +
           PStrHash(m_className);
}

bool TDStandInLeafImp::SameMembers(TDStandInLeafImp const& o) const {
    return m_code == o.m_code && m_fields[0] == o.m_fields[0] && m_fields[1] == o.m_fields[1] &&
           m_className == o.m_className;
}

TDImpPtr TDStandInLeafImp::NewInstance() const {
    return new (std::nothrow) TDStandInLeafImp(m_code);
}

void TDStandInLeafImp::CopyMembers(TDStandInLeafImp& c, TDStandInCopy) const {
    std::copy(std::begin(m_fields), std::end(m_fields), c.m_fields);
    c.m_className = m_className;
}

void TDStandInLeafImp::WriteFlatParts(TDIter outer, TDIter d, uint32_t options) const {
    LeafKind const& kind = KindOf(m_code);
    uint32_t off = kFlatTDHeaderSize;
    for (uint8_t i = 0; i < kind.numFields; ++i) {
        WriteField(d, off, kind.width[i], m_fields[i]);
        off += kind.width[i];
    }
    if (HasClassName(options))
        WriteFlatPadded(d, off, m_className);
    // The Boolean's marker shares the flat flag of the ephemeral bit, on
    // the outermost header.
    if (m_code == kBooleanCode && (m_flags & kTDKindFlag2))
        outer.Ptr()[2] |= kFlatFlagEphemeral;
}

MgErr TDStandInLeafImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    LeafKind const& kind = KindOf(m_code);
    for (uint8_t i = 0; i < kind.numFields; ++i) {
        if (kind.width[i] == 4)
            writer->WriteI32(m_fields[i]);
        else
            writer->WriteI16(static_cast<int16_t>(m_fields[i]));
    }
    if (HasClassName(writer->GetVersion()))
        WriteSavedPadded(writer, m_className);
    return mgNoErr;
}

MgErr TDStandInLeafImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    // The factory reads the fields of tags itself.
    if (m_code == kTagCode) {
        if (HasClassName(reader->GetVersion()))
            ReadSavedPadded(reader, &m_className);
        return mgNoErr;
    }
    LeafKind const& kind = KindOf(m_code);
    for (uint8_t i = 0; i < kind.numFields; ++i)
        m_fields[i] = kind.width[i] == 4 ? reader->ReadI32() : reader->ReadI16();
    return mgNoErr;
}

int32_t TDStandInLeafImp::DataSizeCore(int32_t) const {
    int32_t const size = KindOf(m_code).dataSize;
    if (size == kPointerDatum)
        return kPointerSize;
    if (size == kSizeFromField)
        return m_fields[0];
    return GetTypeCode() == kBooleanU16Code ? 2 : size;
}

int32_t TDStandInLeafImp::GetAlignment(int32_t n) const {
    if (m_code == 0x63)
        return m_fields[1];
    return TDImp::GetAlignment(n);
}

int32_t TDStandInLeafImp::DataShape(ShapeType) const {
    return IsStringBase() || IsCStr() || IsPStr() ? 2 : 0;
}

int32_t TDStandInLeafImp::CmpTD(TDImp const* other, int32_t options) const {
    if (int32_t r = TDImp::CmpTD(other, options))
        return r;
    auto const* o = AsSame<TDStandInLeafImp>(other);
    if (!o)
        return kCmpTypeDiffers;
    if (m_fields[1] != o->m_fields[1] || (!IsStringBase() && m_fields[0] != o->m_fields[0]))
        return kCmpTypeDiffers;
    // Strings of other bounds still take each other's data.
    bool const boundsDiffer = IsStringBase() && m_fields[0] != o->m_fields[0];
    return boundsDiffer && !(options & kCmpStringBoundsIgnored) ? kCmpStringBounds : 0;
}

int32_t TDStandInLeafImp::CompareForSorting(TDImp const* other) const {
    auto const* o = AsSame<TDStandInLeafImp>(other);
    if (!o)
        return 0;
    for (int i = 0; i < 2; ++i) {
        if (m_fields[i] != o->m_fields[i])
            return m_fields[i] < o->m_fields[i] ? -1 : 1;
    }
    return PStrOrder(m_className, o->m_className);
}

#define STANDIN_LEAF_TRAIT(name, trait) \
    bool TDStandInLeafImp::name() const { return (KindOf(m_code).traits & (trait)) != 0; }
STANDIN_LEAF_TRAIT(IsVoid, kVoidTrait)
STANDIN_LEAF_TRAIT(IsStringBase, kStringBaseTrait)
STANDIN_LEAF_TRAIT(IsString, kStringTrait)
STANDIN_LEAF_TRAIT(IsStringOnly, kStringOnlyTrait)
STANDIN_LEAF_TRAIT(IsSubStringOnly, kSubStringTrait)
STANDIN_LEAF_TRAIT(IsPict, kPictTrait)
STANDIN_LEAF_TRAIT(IsPath, kPathTrait)
STANDIN_LEAF_TRAIT(IsTag, kTagTrait)
STANDIN_LEAF_TRAIT(IsBool, kBoolTrait)
STANDIN_LEAF_TRAIT(IsPStr, kPStrTrait)
STANDIN_LEAF_TRAIT(IsCStr, kCStrTrait)
STANDIN_LEAF_TRAIT(IsSizedBlock, kSizedBlockTrait)
STANDIN_LEAF_TRAIT(IsBlock, kBlockTrait)
STANDIN_LEAF_TRAIT(IsAlignedBlock, kAlignedBlockTrait)
STANDIN_LEAF_TRAIT(IsPtr, kPtrTrait)
STANDIN_LEAF_TRAIT(IsPolyVI, kPolyVITrait)
#undef STANDIN_LEAF_TRAIT

bool TDStandInLeafImp::IsUserDefinedTag() const {
    return m_code == kTagCode && m_fields[1] == kUserDefinedTagKind;
}

bool TDStandInLeafImp::IsBoolU16() const {
    return GetTypeCode() == kBooleanU16Code;
}

void TDStandInLeafImp::SetMarked(int32_t on) {
    InvalidateHash();
    m_flags = on ? m_flags | kTDKindFlag2 : m_flags & ~kTDKindFlag2;
}

void TDStandInLeafImp::SetU16Style(int32_t on) {
    InvalidateHash();
    m_flags = on ? m_flags | kBooleanU16Style : m_flags & ~kBooleanU16Style;
}
