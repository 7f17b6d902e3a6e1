#include "typedesc/string/TDTagImp.h"

#include <new>
#include <typeinfo>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDUtility.h"

namespace {

constexpr uint32_t kTagTypeAt = 8;
constexpr uint32_t kTagTypeBytes = 2;
constexpr uint32_t kClassNameAt = kTagTypeAt + kTagTypeBytes;
// The first version whose user-defined tags carry their class name.
constexpr uint32_t kClassNameVersion = 0x08102000;
// The empty class name written for a tag without one.
unsigned char const kNoClassName[] = {0};

constexpr int32_t kCmpTagAgainstString = 0x2;
constexpr int32_t kCmpBounds = 0x8;
constexpr int32_t kCmpTagAgainstSubString = 0xA;
constexpr int32_t kCmpCompatibleTag = 0x10;
constexpr int32_t kCmpMismatch = 0x100;
// The tag type that matches Samplix refnums, and the two tag types that
// match each other.
constexpr int32_t kSamplixTagType = 15;
constexpr int32_t kOldTagType = 1;
constexpr int32_t kOldDAQTagType = 2;

bool CarriesClassName(uint32_t version) {
    return version == 0 || version >= kClassNameVersion;
}

// The descriptor behind the typedef wrappers when the parts up to end lie in it.
TDIter InnerWith(TDIter flat, uint32_t end) {
    TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
    return inner && inner.Avail() >= end ? inner : TDIter();
}

TDTagBaseImp const* AsTag(TDImp const* td) {
    return dynamic_cast<TDTagBaseImp const*>(td);
}

}  // namespace

TDTagBaseImp::TDTagBaseImp(uint32_t tagType, uint32_t sizeWord, TDNameImpPtr const& name,
                           TDTypedefImpPtr const& typedefAttr)
    : TDStringBaseImp(name, typedefAttr, sizeWord), m_tagType(static_cast<int32_t>(tagType)) {}

TDTagBaseImp::TDTagBaseImp(TDIter flat, uint32_t version) : TDStringBaseImp(flat, version), m_tagType(0) {
    if (TDIter const inner = InnerWith(flat, kClassNameAt))
        m_tagType = static_cast<int16_t>(GetAWord(inner.Ptr() + kTagTypeAt));
}

void TDTagBaseImp::SetTagType(int32_t tagType) {
    if (tagType == m_tagType)
        return;
    if (tagType == kTDGenericTagType || m_tagType == kTDGenericTagType) {
        ReportTDStringBase("Illegal SetTagType setting!", __LINE__, kDWarnInternal);
        return;
    }
    m_tagType = tagType;
    InvalidateHash();
}

ConstPStr TDTagBaseImp::FormClassName() const {
    return m_tagType == kTDGenericTagType ? kNoClassName : nullptr;
}

uint32_t TDTagBaseImp::FlatPartsSize(uint32_t version) const {
    uint32_t const parts = TDStringBaseImp::FlatPartsSize(version) + kTagTypeBytes;
    ConstPStr const name = CarriesClassName(version) ? FormClassName() : nullptr;
    return parts + PStrPaddedSize(name);
}

int32_t TDTagBaseImp::SavedPartsSize(TDDataWriter* writer) const {
    int32_t const parts = TDStringBaseImp::SavedPartsSize(writer) + static_cast<int32_t>(kTagTypeBytes);
    ConstPStr const name = CarriesClassName(writer->GetVersion()) ? FormClassName() : nullptr;
    return parts + static_cast<int32_t>(PStrPaddedSize(name));
}

uint32_t TDTagBaseImp::ComputeHash() const {
    return TDStringBaseImp::ComputeHash() + static_cast<uint32_t>(m_tagType);
}

bool TDTagBaseImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    // A plain tag of the generic tag type is not a user-defined tag.
    TDTagBaseImp const* const tag = AsTag(&other);
    return tag && typeid(*tag) == typeid(*this) && TDStringBaseImp::IsSameAs(other) && tag->m_tagType == m_tagType;
}

// The tag type is copied as it is: a refused SetTagType would give a copy of
// a plain tag of the generic class the tag type 0.
void TDTagBaseImp::MemberCloneOrCheckOut(TDImpPtr& copy) const {
    if (!copy)
        return;
    TDStringBaseImp::MemberCloneOrCheckOut(copy);
    static_cast<TDTagBaseImp&>(*copy).m_tagType = m_tagType;
}

void TDTagBaseImp::MemberCheckIn(TDImpPtr& copy) const {
    if (!copy)
        return;
    TDStringBaseImp::MemberCheckIn(copy);
    static_cast<TDTagBaseImp&>(*copy).m_tagType = m_tagType;
}

TDIter TDTagBaseImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t version) const {
    TDIter const outer = TDStringBaseImp::MakeFlatTD(it, allocate, version);
    if (TDIter const inner = InnerWith(outer, kClassNameAt))
        SetAWord(inner.Ptr() + kTagTypeAt, m_tagType);
    ConstPStr const name = CarriesClassName(version) ? FormClassName() : nullptr;
    if (!name)
        return outer;
    if (TDIter const inner = InnerWith(outer, kClassNameAt + PStrPaddedSize(name)))
        PStrCpyPadToEven(inner.Ptr() + kClassNameAt, name);
    return outer;
}

MgErr TDTagBaseImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    MgErr const err = TDStringBaseImp::FlattenTDPartsForSaving(writer);
    writer->WriteI16(static_cast<int16_t>(m_tagType));
    if (ConstPStr const name = CarriesClassName(writer->GetVersion()) ? FormClassName() : nullptr) {
        writer->WritePStr(name, 1);
        if ((name[0] + 1) & 1)
            writer->WriteI8(0);
    }
    return err;
}

int32_t TDTagBaseImp::CmpTD(TDImp const* other, int32_t) const {
    if (!other)
        return kCmpMismatch;
    int32_t r = 0;
    if (TDTagBaseImp const* const tag = AsTag(other)) {
        int32_t const a = m_tagType;
        int32_t const b = tag->m_tagType;
        bool const oldPair = (a == kOldTagType && b == kOldDAQTagType) || (a == kOldDAQTagType && b == kOldTagType);
        r = a == b ? 0 : oldPair ? kCmpCompatibleTag : kCmpMismatch;
    } else if (other->IsStringOnly()) {
        r = kCmpTagAgainstString;
    } else if (other->IsSubStringOnly()) {
        r = kCmpTagAgainstSubString;
    } else {
        return m_tagType == kSamplixTagType && other->IsSamplixRef() ? kCmpCompatibleTag : kCmpMismatch;
    }
    return other->GetSizeField() == GetSizeField() ? r : r | kCmpBounds;
}

int32_t TDTagBaseImp::CompareForSorting(TDImp const* other) const {
    if (int32_t const bySize = TDStringBaseImp::CompareForSorting(other))
        return bySize;
    TDTagBaseImp const* const tag = AsTag(other);
    return tag ? SortingDifference(m_tagType, tag->m_tagType) : 0;
}

TDImpPtr TDTagImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDTagImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

TDUserDefinedTagImp::TDUserDefinedTagImp(ConstPStr className, uint32_t sizeWord, TDNameImpPtr const& name,
                                         TDTypedefImpPtr const& typedefAttr)
    : TDTagBaseImp(kTDGenericTagType, sizeWord, name, typedefAttr) {
    TakeClassName(className);
}

TDUserDefinedTagImp::TDUserDefinedTagImp(TDIter flat, uint32_t version) : TDTagBaseImp(flat, version) {
    m_tagType = kTDGenericTagType;
    if (!CarriesClassName(version))
        return;
    // The class name the flat writer stores; the factory has checked that it
    // lies within the descriptor.
    TDIter const inner = InnerWith(flat, kClassNameAt + 1);
    if (inner && inner.Avail() >= kClassNameAt + 1u + inner.Ptr()[kClassNameAt] && inner.Ptr()[kClassNameAt])
        TakeClassName(inner.Ptr() + kClassNameAt);
}

TDUserDefinedTagImp::~TDUserDefinedTagImp() {
    if (m_className)
        DSDisposePtr(m_className);
}

bool TDUserDefinedTagImp::TakeClassName(ConstPStr className) {
    if (m_className)
        DSDisposePtr(m_className);
    m_className = nullptr;
    if (!className)
        return true;
    m_className = DSNewPClr(className[0] + 1u);
    if (!m_className)
        return false;
    PStrCpy(m_className, className);
    return true;
}

MgErr TDUserDefinedTagImp::SetClassName(ConstPStr className) {
    InvalidateHash();
    return TakeClassName(className) ? mgNoErr : mFullErr;
}

MgErr TDUserDefinedTagImp::SetClassName(char const* className) {
    if (!className)
        return SetClassName(static_cast<ConstPStr>(nullptr));
    unsigned char name[256];
    CToPStr(className, name);
    return SetClassName(static_cast<ConstPStr>(name));
}

ConstPStr TDUserDefinedTagImp::ClassNameOf(TDImp const* td) {
    auto const* tag = td && td->IsUserDefinedTag() ? dynamic_cast<TDUserDefinedTagImp const*>(td) : nullptr;
    return tag && tag->HasClassName() ? tag->m_className : nullptr;
}

ConstPStr TDUserDefinedTagImp::FormClassName() const {
    return m_className ? m_className : kNoClassName;
}

uint32_t TDUserDefinedTagImp::ComputeHash() const {
    return TDTagBaseImp::ComputeHash() + (HasClassName() ? HashPString(m_className) : 1u);
}

bool TDUserDefinedTagImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    if (!TDTagBaseImp::IsSameAs(other))
        return false;
    ConstPStr const mine = ClassNameOf(this);
    ConstPStr const theirs = ClassNameOf(&other);
    if (!mine || !theirs)
        return !mine && !theirs;
    return PStrCmp(mine, theirs) == 0;
}

TDImpPtr TDUserDefinedTagImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow)
                        TDUserDefinedTagImp(m_className, kTDUnboundedSize, gNullNameImpPtr, gNullTypedefImpPtr));
}

MgErr TDUserDefinedTagImp::ConstructTD(TDDataReader* reader) {
    if (!CarriesClassName(reader->GetVersion()))
        return mgNoErr;
    unsigned char name[256];
    reader->ReadPStr(name, 2);
    if (name[0] && !reader->GetError())
        TakeClassName(name);
    return mgNoErr;
}

int32_t TDUserDefinedTagImp::CmpTD(TDImp const* other, int32_t options) const {
    int32_t const r = TDTagBaseImp::CmpTD(other, options);
    if ((r & kCmpMismatch) || !other->IsUserDefinedTag())
        return r;
    ConstPStr const mine = ClassNameOf(this);
    ConstPStr const theirs = ClassNameOf(other);
    bool const differ = (!mine != !theirs) || (mine && PStrCmp(mine, theirs) != 0);
    return differ ? r + kCmpMismatch : r;
}

int32_t TDUserDefinedTagImp::CompareForSorting(TDImp const* other) const {
    if (int32_t const byTag = TDTagBaseImp::CompareForSorting(other))
        return byTag;
    ConstPStr const mine = ClassNameOf(this);
    ConstPStr const theirs = ClassNameOf(other);
    if (!mine || !theirs)
        return (mine ? 1 : 0) - (theirs ? 1 : 0);
    return PStrCmp(mine, theirs);
}
