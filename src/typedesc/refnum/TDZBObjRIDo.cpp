#include "typedesc/refnum/TDZBObjRIDo.h"

#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDOMIdOldForms.h"
#include "typedesc/refnum/TDRIDoClassQueries.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDOMId";

// The flat form: kind, class id, then (newer forms) the flags word, the
// strict type and the class-name block; older forms hold the strict type,
// the void placeholder or two zero bytes at 4.
constexpr uint32_t kClassIdAt = 2;
constexpr uint32_t kFlagsAt = 4;
constexpr uint32_t kOldTypeAt = 4;
constexpr uint32_t kTypeAt = 6;
constexpr uint32_t kHeadSize = 6;
constexpr uint16_t kStrictTypeFlag = 0x1;
constexpr uint16_t kClassNameFlag = 0x2;
// The block: the count, the type code's length byte and four bytes.
constexpr uint32_t kCountSize = 4;
constexpr uint8_t kTypeCodeLength = 4;
constexpr uint32_t kTypeCodeStringSize = 1 + kTypeCodeLength;

// The saved form: class id and name flag, then the type code.
constexpr int32_t kSavedClassSize = 4;
constexpr int32_t kSavedTypeCodeSize = 4;

// Versions at which the forms changed.
constexpr uint32_t kTypeCodeOrderVersion = 0x08006117;
constexpr uint32_t kRenumberedAfter = 0x08006008;
constexpr uint32_t kRenumberedBefore = 0x08006027;
constexpr uint32_t kClass122Version = 0x08206014;
constexpr uint16_t kClass122 = 122;
constexpr uint16_t kOldClass122 = 16469;

constexpr uint32_t kXNDI = 0x584E4449;  // 'XNDI'
constexpr uint32_t kZBXC = 0x5A425843;  // 'ZBXC'

// Comparison results and the descriptor comparison options used.
constexpr int32_t kCmpDerived = 0x10;
constexpr int32_t kCmpStrictTypes = 0x2000;
constexpr int32_t kCmpFlagRelated = 0x1;
constexpr int32_t kCmpFlagParents = 0x2;
constexpr int32_t kTDCmpPlain = 0;
constexpr int32_t kTDCmpContained = 0x8;
constexpr int32_t kTDCmpControl = 0x0A;
constexpr int32_t kTDCmpConnectorPane = 0x28;

constexpr uint16_t kProjectClasses[] = {73, 74, 93, 96, 94, 99, 98, 97, 82};
constexpr uint16_t kSceneClasses[] = {104, 112, 84, 111};
constexpr uint16_t kTargetClass = 91;

uint32_t ReversedBytes(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// The version of flat or saved data; 0 is the current one.
uint32_t SavedVersion(uint32_t version) {
    return version ? version : kFlatTDCurrentVersion;
}

// Bytes of the class name: the count and every segment with its length.
uint32_t ClassNameSize(CPStrList const& name) {
    uint32_t size = kCountSize;
    for (CPStrCursor segment = name.Members(); !segment.AtEnd(); segment.Next())
        size += 1u + segment.Member()[0];
    return size;
}

// The class id as the saved form reads it.
uint16_t RenumberedClassId(uint16_t id, uint32_t version) {
    if (version > kRenumberedAfter && version < kRenumberedBefore) {
        switch (id) {
            case 16493: id = 2; break;
            case 16492: id = 101; break;
            case 16494: id = 16492; break;
            default: break;
        }
    }
    if (version < kClass122Version && id == kOldClass122)
        id = kClass122;
    return id;
}

template <size_t N>
bool ClassIsAny(uint16_t classId, uint16_t const (&classes)[N]) {
    for (uint16_t const c : classes)
        if (TDZBObjClassIsA(classId, c))
            return true;
    return false;
}

TDZBObjRIDoImp const* AsZBObj(TDOMIdImp const* id) {
    return id && id->IsZBObjRIDo() ? static_cast<TDZBObjRIDoImp const*>(id) : nullptr;
}

// The strict type at at within [at, end) is read: it has a size and the
// class may carry one (a void one is dropped once read).
bool HasStrictType(uint8_t const* at, uint8_t const* end, uint16_t classId) {
    return end - at >= 2 && GetAWord(at) != 0 && TDIsNonProjectZBObjClass(classId);
}


}  // namespace

TDZBObjRIDoImp::TDZBObjRIDoImp(uint16_t classId, TDImpPtr const& td)
    : TDContainerRIDoBaseImp(kZBObjRIDoKind, td), m_classId(classId) {}

TDZBObjRIDoImp::TDZBObjRIDoImp(unsigned short const* flat, uint32_t version)
    : TDContainerRIDoBaseImp(flat, version),
      m_classId(static_cast<uint16_t>(GetAWord(reinterpret_cast<uint8_t const*>(flat) + kClassIdAt))) {}

TDZBObjRIDoImp::~TDZBObjRIDoImp() = default;

TDOMIdImpPtr TDZBObjRIDoImp::New(uint16_t classId, TDImpPtr const& td, uint32_t typeCode, CPStrList const& name) {
    auto* const id = new (std::nothrow) TDZBObjRIDoImp(classId, td);
    TDOMIdImpPtr held(id);
    if (!id || id->m_className.CopyFrom(name) != mgNoErr)
        return TDOMIdImpPtr();
    id->m_typeCode = typeCode;
    return held;
}

TDOMIdImpPtr TDZBObjRIDoImp::NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version) {
    auto const* const p = reinterpret_cast<uint8_t const*>(flat);
    if (!p || end < p || static_cast<size_t>(end - p) < kHeadSize)
        return TDOMIdImpPtr();
    auto* const id = new (std::nothrow) TDZBObjRIDoImp(flat, version);
    TDOMIdImpPtr held(id);
    if (!id)
        return held;
    if (IsRIDoFormVersionOrOlder(version))
        return id->ReadFlatStrictType(p + kOldTypeAt, end, version) ? held : TDOMIdImpPtr();
    auto const flags = static_cast<uint16_t>(GetAWord(p + kFlagsAt));
    uint8_t const* block = p + kTypeAt;
    if (flags & kStrictTypeFlag) {
        if (!id->ReadFlatStrictType(block, end, version))
            return TDOMIdImpPtr();
        if (end - block >= 2)
            block += static_cast<uint16_t>(GetAWord(block));
    }
    if (!(flags & kClassNameFlag))
        return held;
    if (block > end || id->SetClassInfoFromFlat(block, end) != mgNoErr)
        return TDOMIdImpPtr();
    if (SavedVersion(version) < kTypeCodeOrderVersion)
        id->m_typeCode = ReversedBytes(id->m_typeCode);
    return held;
}

TDOMIdImpPtr TDZBObjRIDoImp::ForSaved(RIDoKind) {
    return TDOMIdImpPtr(new (std::nothrow) TDZBObjRIDoImp(0, TDImpPtr()));
}

bool TDZBObjRIDoImp::ReadFlatStrictType(uint8_t const* at, uint8_t const* end, uint32_t version) {
    if (!HasStrictType(at, end, m_classId))
        return true;
    if (!ReadFlatContainedTD(at, end, version))
        return false;
    if (ContainedTD() && ContainedTD()->IsVoid())
        ClearContainedTD();
    return true;
}

void TDZBObjRIDoImp::SetClassId(uint16_t classId) {
    InvalidateHash();
    m_classId = classId;
}

void TDZBObjRIDoImp::SetClassTypeCode(uint32_t typeCode) {
    InvalidateHash();
    m_typeCode = typeCode;
}

MgErr TDZBObjRIDoImp::SetClassName(CPStrList const& name) {
    InvalidateHash();
    return m_className.CopyFrom(name);
}

MgErr TDZBObjRIDoImp::SetClassInfoFromFlat(uint8_t const* block, uint8_t const* end) {
    auto const avail = static_cast<size_t>(end - block);
    if (avail < kCountSize + 1)
        return mgArgErr;
    auto const count = static_cast<uint32_t>(GetALong(block));
    // The type code's four bytes follow the first string's length byte.
    if (count == 0 || avail < kCountSize + kTypeCodeStringSize)
        return mgArgErr;
    size_t off = kCountSize;
    for (uint32_t i = 0; i < count; ++i) {
        if (off >= avail || avail - off - 1 < block[off])
            return mgArgErr;
        off += 1u + block[off];
    }
    CPStrList name;
    off = kCountSize + 1u + block[kCountSize];
    for (uint32_t i = 1; i < count; ++i) {
        if (MgErr err = name.Insert(block + off, -1))
            return err;
        off += 1u + block[off];
    }
    if (MgErr err = SetClassName(name))
        return err;
    m_typeCode = static_cast<uint32_t>(GetALong(block + kCountSize + 1));
    return mgNoErr;
}

int32_t TDZBObjRIDoImp::GetFlatTDSize(uint32_t version) const {
    TDImp const* const td = ContainedTD();
    int32_t const own = TDOMIdImp::GetFlatTDSize(version) + (td ? static_cast<int32_t>(td->GetFlatTDSize(version)) : 0);
    if (IsRIDoFormVersionOrOlder(version)) {
        if (td)
            return own + 2;
        return own + (TDIsNonProjectZBObjClass(m_classId) ? 2 + static_cast<int32_t>(sizeof kFlatVoidPlaceholder) : 4);
    }
    int32_t size = own + 4;
    if (HasClassInfo())
        size += static_cast<int32_t>((ClassNameSize(m_className) + 6) & ~1u);
    return size;
}

MgErr TDZBObjRIDoImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const {
    MgErr const err = TDContainerRIDoBaseImp::GetFlatSizeForSaving(size, writer);
    *size += kSavedClassSize;
    if (HasClassInfo())
        *size += kSavedTypeCodeSize + static_cast<int32_t>(ClassNameSize(m_className));
    return err;
}

uint32_t TDZBObjRIDoImp::GetHashValue() const {
    return CachedHash([this] {
        return TDContainerRIDoBaseImp::GetHashValue() + m_classId + m_typeCode +
               static_cast<uint32_t>(m_className.Count());
    });
}

bool TDZBObjRIDoImp::IsSameAs(TDOMIdImp const& other) const {
    if (&other == this)
        return true;
    TDZBObjRIDoImp const* const o = AsZBObj(&other);
    return o && TDContainerRIDoBaseImp::IsSameAs(other) && m_classId == o->m_classId &&
           m_typeCode == o->m_typeCode && m_className == o->m_className;
}

TDOMIdImpPtr TDZBObjRIDoImp::Bare() const {
    return New(m_classId, TDImpPtr(), m_typeCode, m_className);
}

TDOMIdImpPtr TDZBObjRIDoImp::CloneOrCheckOut() const {
    TDOMIdImpPtr copy = Bare();
    return copy && MemberCloneOrCheckOut(copy) ? copy : TDOMIdImpPtr();
}

TDOMIdImpPtr TDZBObjRIDoImp::CheckIn() const {
    return InternRIDo(*this, [this] {
        TDOMIdImpPtr copy = Bare();
        return copy && MemberCheckIn(copy) ? copy : TDOMIdImpPtr();
    });
}

uint8_t* TDZBObjRIDoImp::MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const {
    TDImp const* const td = ContainedTD();
    uint8_t* const block = TDOMIdImp::MakeFlatTD(buffer, allocate, version);
    if (!block)
        return nullptr;
    SetAWord(block + kClassIdAt, m_classId);
    bool const old = IsRIDoFormVersionOrOlder(version);
    bool const named = !old && HasClassInfo();
    uint8_t* at = block + (old ? kOldTypeAt : kTypeAt);
    if (!old)
        SetAWord(block + kFlagsAt, (td ? kStrictTypeFlag : 0) | (named ? kClassNameFlag : 0));
    if (td) {
        uint32_t const size = td->GetFlatTDSize(version);
        if (!td->MakeFlatTD(TDIter(at, size), 0, version)) {
            if (allocate)
                DSDisposePtr(block);
            return nullptr;
        }
        at += size;
    } else if (old) {
        if (TDIsNonProjectZBObjClass(m_classId))
            MoveBlock(kFlatVoidPlaceholder, at, sizeof kFlatVoidPlaceholder);
        else
            SetAWord(at, 0);
    }
    if (!named)
        return block;
    SetALong(at, m_className.Count() + 1);
    at += kCountSize;
    *at++ = kTypeCodeLength;
    SetALong(at, static_cast<int32_t>(m_typeCode));
    at += kTypeCodeLength;
    uint32_t strings = kTypeCodeStringSize;
    for (CPStrCursor segment = m_className.Members(); !segment.AtEnd(); segment.Next()) {
        ConstPStr const s = segment.Member();
        MoveBlock(s, at, 1 + s[0]);
        at += 1 + s[0];
        strings += 1u + s[0];
    }
    if (strings & 1)
        *at = 0;
    return block;
}

MgErr TDZBObjRIDoImp::FlattenRIDoPartsForSaving(TDDataWriter* writer) const {
    if (MgErr err = TDContainerRIDoBaseImp::FlattenRIDoPartsForSaving(writer))
        return err;
    bool const old122 = m_classId == kClass122 && SavedVersion(writer->GetVersion()) < kClass122Version;
    writer->WriteU16(old122 ? kOldClass122 : m_classId);
    bool const named = HasClassInfo();
    writer->WriteI16(named ? 1 : 0);
    if (named) {
        writer->Write4Char(static_cast<int32_t>(m_typeCode));
        m_className.Flatten(writer);
    }
    return writer->GetError();
}

MgErr TDZBObjRIDoImp::ConstructRIDo(TDDataReader* reader) {
    InvalidateHash();
    if (MgErr err = TDContainerRIDoBaseImp::ConstructRIDo(reader))
        return err;
    uint32_t const version = SavedVersion(reader->GetVersion());
    m_classId = RenumberedClassId(reader->ReadU16(), version);
    if (IsRIDoFormVersionOrOlder(version) || reader->ReadI16() == 0)
        return reader->GetError();
    auto code = static_cast<uint32_t>(reader->Read4Char());
    if (version < kTypeCodeOrderVersion && (ReversedBytes(code) == kZBXC || ReversedBytes(code) == kXNDI))
        code = ReversedBytes(code);
    m_typeCode = code;
    if (MgErr err = m_className.UnFlatten(reader))
        return err;
    return reader->GetError();
}

int32_t TDZBObjRIDoImp::CompareForSorting(TDOMIdImp const* other) const {
    TDZBObjRIDoImp const* const o = AsZBObj(other);
    if (!o)
        return TDContainerRIDoBaseImp::CompareForSorting(other);
    if (int32_t const d = static_cast<int32_t>(m_classId) - static_cast<int32_t>(o->m_classId))
        return d;
    if (int32_t const d = TDContainerRIDoBaseImp::CompareForSorting(other))
        return d;
    if (int32_t const d = m_className.Compare(o->m_className))
        return d;
    if (m_typeCode == o->m_typeCode)
        return 0;
    return m_typeCode < o->m_typeCode ? -1 : 1;
}

bool TDZBObjRIDoImp::IsZBObjVIOMId() const {
    return TDZBObjClassIsA(m_classId, kVIClassId);
}

bool TDZBObjRIDoImp::IsZBObjStrictVIOMId() const {
    return IsZBObjVIOMId() && ContainedTD() && ContainedTD()->IsFunction();
}

bool TDZBObjRIDoImp::IsZBObjControlRIDo() const {
    return TDZBObjInfoIsControl(m_classId);
}

bool TDZBObjRIDoImp::IsZBObjStrictControlRIDo() const {
    return IsZBObjControlRIDo() && ContainedTD() && !ContainedTD()->IsVoid();
}

bool TDZBObjRIDoImp::IsZBObjProjectRIDo() const {
    return ClassIsAny(m_classId, kProjectClasses);
}

bool TDZBObjRIDoImp::IsZBObjSceneRIDo() const {
    return ClassIsAny(m_classId, kSceneClasses);
}

bool TDZBObjRIDoImp::IsZBObjZBTargetRIDo() const {
    return TDZBObjClassIsA(m_classId, kTargetClass);
}

int32_t TDZBObjRIDoImp::RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const {
    TDZBObjRIDoImp const* const o = AsZBObj(other);
    if (o && o->m_classId == m_classId)
        return SameClassCmp(*o);
    return OtherClassCmp(o, flags);
}

int32_t TDZBObjRIDoImp::SameClassCmp(TDZBObjRIDoImp const& o) const {
    if (!TDIsNonProjectZBObjClass(m_classId))
        return 0;
    if (TDZBObjClassIsA(m_classId, kVIClassId)) {
        bool const s1 = IsZBObjStrictVIOMId();
        bool const s2 = o.IsZBObjStrictVIOMId();
        if (s1 && s2) {
            // The strict types themselves: copies would hold identities of
            // their own, which may compare apart from the originals.
            TDImp const* const a = ContainedTD();
            TDImp const* const b = o.ContainedTD();
            return !a || !b || CmpTDs(a, b, kTDCmpConnectorPane) ? kCmpStrictTypes : 0;
        }
        return s1 ? kRIDoCmpIncompatible : s2 ? kCmpDerived : 0;
    }
    if (!TDZBObjClassHasInfo(m_classId)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "RIDoCmp: unreconginzed RIDoZBClass 0x" << DbgFmtNum(static_cast<unsigned long>(m_classId), "%lx");
        return kRIDoCmpIncompatible;
    }
    int32_t result = 0;
    bool const n1 = m_className.Count() > 0;
    bool const n2 = o.m_className.Count() > 0;
    if (n1 && (!n2 || m_className.Compare(o.m_className) != 0))
        return kRIDoCmpIncompatible;
    if (!n1 && n2)
        result = kCmpDerived;
    bool const s1 = IsZBObjStrictControlRIDo();
    bool const s2 = o.IsZBObjStrictControlRIDo();
    if (s1 && s2) {
        TDImp const* const a = ContainedTD();
        TDImp const* const b = o.ContainedTD();
        if (!a || !b)
            return kCmpStrictTypes;
        if (CmpTDs(a, b, kTDCmpContained))
            return kRIDoCmpIncompatible;
        return CmpTDs(a, b, kTDCmpControl) ? kCmpDerived : result;
    }
    if (s1)
        return kRIDoCmpIncompatible;
    return s2 ? kCmpDerived : result;
}

int32_t TDZBObjRIDoImp::OtherClassCmp(TDZBObjRIDoImp const* o, int32_t flags) const {
    if (!(flags & kCmpFlagRelated) || !o)
        return kRIDoCmpIncompatible;
    bool const parents = (flags & kCmpFlagParents) != 0;
    TDROMId const mine = RIDoHandleOf(this);
    TDROMId const theirs = RIDoHandleOf(o);
    if (parents && TDRIDoIsParent(mine, theirs))
        return kCmpDerived;
    if (!IsZBObjStrictControlRIDo() || !o->IsZBObjStrictControlRIDo())
        return kRIDoCmpIncompatible;
    if (CmpTDs(ContainedTD(), o->ContainedTD(), kTDCmpPlain))
        return kRIDoCmpIncompatible;
    TDROMId myParent;
    TDROMId theirParent;
    TDRIDoGetParent(mine, &myParent);
    TDRIDoGetParent(theirs, &theirParent);
    return parents && TDRIDoIsParent(myParent, theirParent) ? kCmpDerived : kRIDoCmpIncompatible;
}

TDOMIdImpPtr TDZBObjRIDoKind::New(uint16_t classId, TDR const& td) {
    return TDOMIdImpPtr(new (std::nothrow) TDZBObjRIDoImp(classId, td.GetTDImpPtr()));
}

TDOMIdImpPtr TDZBObjRIDoKind::New(uint16_t classId, TDR const& td, uint32_t typeCode, CPStrList const& name) {
    return TDZBObjRIDoImp::New(classId, td.GetTDImpPtr(), typeCode, name);
}

void RegisterTDZBObjRIDoKind() {
    RegisterTDOMIdKinds<TDZBObjRIDoImp>({kZBObjRIDoKind});
}
