#include "typedesc/core/descriptor/TD.h"

#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDUtility.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TD";
constexpr int32_t kMaxAlignment = 8;

}  // namespace

TDImp::~TDImp() {
    if (IsCheckedIn())
        FlattenedTypeCache::RemoveTDImp(this);
}

TDImp::TDImp(TDIter flat, uint32_t version) {
    TDIter const d = FlatTDWhole(flat);
    if (!d)
        return;
    if (FlatTDFlags(d) & kFlatFlagTop)
        m_flags |= kTDFlag8;
    if (FlatTDNamePtr(d, version))
        m_name = new (std::nothrow) TDNameImp(d, version);
    TDIter inner = d;
    if (FlatTDCode(d) == kTypedefWrapperCode) {
        m_typedef = new (std::nothrow) TDTypedefImp(d);
        inner = SkipTypedefWrappers(d);
        if (inner && !m_name && FlatTDNamePtr(inner, version))
            m_name = new (std::nothrow) TDNameImp(inner, version);
    }
    if (inner && (FlatTDFlags(inner) & kFlatFlagEphemeral))
        m_flags |= kTDEphemeral;
}

uint32_t TDImp::GetFlatTDSize(uint32_t options) const {
    uint32_t size = kFlatTDHeaderSize;
    if (m_name)
        size += m_name->GetFlatTDSize(options);
    if (m_typedef)
        size += m_typedef->GetFlatTDSize(options);
    return size;
}

uint32_t TDImp::ComputeHash() const {
    uint32_t h = m_flags & ~kTDCheckedIn;
    if (m_name)
        h += m_name->GetHashValue();
    if (m_typedef)
        h += m_typedef->GetHashValue();
    uint32_t const code = static_cast<uint32_t>(GetTypeCode());
    return h + code * code;
}

TDImp::TDImp(TDImp const& other)
    : TDRefCountedObj(other),
      m_hash(other.m_hash),
      m_name(other.m_name),
      m_typedef(other.m_typedef),
      m_flags(other.m_flags),
      m_clusterObject(other.m_clusterObject),
      m_refnumObject(other.m_refnumObject) {}

bool TDImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    return GetTypeCode() == other.GetTypeCode() && SameAsOfCode(other);
}

bool TDImp::SameAttributes(TDImp const& other) const {
    return SameAttribute(m_name, other.m_name) && SameAttribute(m_typedef, other.m_typedef);
}

void TDImp::MemberCheckIn(TDImpPtr& copy) const {
    if (!copy)
        return;
    copy->m_flags = m_flags | kTDCheckedIn;
    copy->m_name = m_name ? CheckInName(m_name.get()) : TDNameImpPtr();
    copy->m_typedef = m_typedef ? CheckInTypedef(m_typedef.get()) : TDTypedefImpPtr();
    copy->InvalidateHash();
}

void TDImp::MemberCloneOrCheckOut(TDImpPtr& copy) const {
    if (!copy)
        return;
    copy->m_flags = m_flags & ~kTDCheckedIn;
    copy->m_name = m_name ? CloneName(m_name.get()) : TDNameImpPtr();
    copy->m_typedef = m_typedef ? CloneTypedef(m_typedef.get()) : TDTypedefImpPtr();
    copy->InvalidateHash();
}

int32_t TDImp::EphemeralizeTD(int32_t queryOnly) {
    if (IsFunction()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "EphemeralizeTD on functionCode?";
        return 0;
    }
    int32_t const previous = static_cast<int32_t>(m_flags & kTDEphemeral);
    if (!queryOnly) {
        m_flags |= kTDEphemeral;
        InvalidateHash();
    }
    return previous;
}

int32_t TDImp::UnephemeralizeTD(int32_t queryOnly) {
    int32_t const previous = static_cast<int32_t>(m_flags & kTDEphemeral);
    if (queryOnly)
        return previous;
    if (IsFunction())
        return 0;
    m_flags &= ~kTDEphemeral;
    InvalidateHash();
    return previous;
}

MgErr TDImp::ConstructTD(TDDataReader*) {
    InvalidateHash();
    return mgNoErr;
}

int32_t TDImp::AlignDatumCore(int32_t offset, int32_t n) const {
    return AlignOffset(GetAlignment(n), offset, kMaxAlignment);
}

MgErr TDImp::InflateDefData(void* data, int32_t flag) const {
    int32_t const size = DataSizeCore(0);
    if (!flag && size > 0)
        ClearMem(data, static_cast<uint32_t>(size));
    return mgNoErr;
}

MgErr TDImp::SetName(char const* name) {
    InvalidateHash();
    if (!name || !*name)
        return RemoveName();
    int32_t const length = StrLen(name);
    auto const* text = reinterpret_cast<unsigned char const*>(name);
    // A private descriptor edits a private name in place; an interned one is shared.
    if (m_name && !m_name->IsCheckedIn())
        return m_name->SetName(text, length);
    TDNameImpPtr fresh(new (std::nothrow) TDNameImp(text, length));
    if (!fresh || !fresh->GetName())
        return mFullErr;
    m_name = fresh;
    return mgNoErr;
}

MgErr TDImp::SetNamePStr(ConstPStr name) {
    char text[256];
    if (!name)
        return SetName(nullptr);
    PToCStr(name, text);
    return SetName(text);
}

MgErr TDImp::SetNameImpPtr(TDNameImpPtr const& name) {
    InvalidateHash();
    m_name = name;
    return mgNoErr;
}

MgErr TDImp::SetTypedefImpPtr(TDTypedefImpPtr const& typedefAttr) {
    InvalidateHash();
    m_typedef = typedefAttr;
    return mgNoErr;
}

MgErr TDImp::RemoveName() {
    if (m_name) {
        InvalidateHash();
        m_name = nullptr;
    }
    return mgNoErr;
}

MgErr TDImp::RemoveTypedef() {
    if (m_typedef) {
        InvalidateHash();
        m_typedef = nullptr;
    }
    return mgNoErr;
}

void TDImp::ReplaceFlags(uint32_t flags) {
    InvalidateHash();
    m_flags = flags & ~kTDCheckedIn;
}

void TDImp::SetFlag8(int32_t on) {
    InvalidateHash();
    if (on)
        m_flags |= kTDFlag8;
    else
        m_flags &= ~kTDFlag8;
}
