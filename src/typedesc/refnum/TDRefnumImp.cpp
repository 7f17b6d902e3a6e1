#include "typedesc/refnum/TDRefnumImp.h"

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/flat/TDDataBlock.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDServices.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDRefnum";
constexpr uint32_t kCookieSize = 4;
constexpr uint32_t kRIDoAt = 4;
// Refnum data of 6.0 alpha and before are placeholders.
constexpr uint32_t kLastPlaceholderDataVersion = 0x06001FFF;
// The comparison flags that relax the identity comparison, and the one that
// also drops its bit 0x2.
constexpr int32_t kCmpRelaxedFlags = 0x2000 | 0x40000;
constexpr int32_t kCmpIgnoreBit2Flag = 0x40000;
constexpr int32_t kCmpBit2 = 0x2;
constexpr int32_t kLastDefinedKind = 34;
constexpr TDTypeCode kStringCode = 0x30;
constexpr TDTypeCode kSubStringCode = 0x3F;
constexpr TDTypeCode kInt32Code = 0x03;
constexpr TDTypeCode kUInt32Code = 0x07;
constexpr int32_t kCmpTagAsString = 0x10;
constexpr int32_t kCmpUntyped = 0x1;

uint32_t Cookie(void const* src) {
    uint32_t cookie = 0;
    if (src)
        MoveBlock(src, &cookie, kCookieSize);
    return cookie;
}

MgErr Refuse(char const* what, long dst, char const* srcWhat, long src) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
        << "CopyDataConvert " << what << "=0x" << DbgFmtNum(static_cast<unsigned long>(dst), "%lx") << ", "
        << srcWhat << "=0x" << DbgFmtNum(static_cast<unsigned long>(src), "%lx");
    return mgArgErr;
}

}  // namespace

TDRefnumImp::TDRefnumImp(TDOMIdImpPtr const& rido, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
    : TDImp(name, typedefAttr), m_rido(rido) {
    m_refnumObject = true;
}

TDRefnumImp::TDRefnumImp(TDIter flat, uint32_t version) : TDImp(flat, version) {
    m_refnumObject = true;
}

TDRefnumImp::~TDRefnumImp() = default;

int32_t TDRefnumImp::GetRIDoKind() const {
    return m_rido ? m_rido->GetRIDoKind() : kNoRIDoKind;
}

MgErr TDRefnumImp::SetRIDo(TDOMIdImpPtr const& rido) {
    if (rido && m_rido && rido->GetRIDoKind() != m_rido->GetRIDoKind()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "Can't replace an RIDo with one of a different refnum kind.";
        return mgArgErr;
    }
    m_rido = rido;
    return mgNoErr;
}

uint32_t TDRefnumImp::GetFlatTDSize(uint32_t options) const {
    uint32_t const own = TDImp::GetFlatTDSize(options);
    int32_t const rido = m_rido ? m_rido->GetFlatTDSize(options) : 0;
    return own + static_cast<uint32_t>(rido > 0 ? rido : 0);
}

MgErr TDRefnumImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    int32_t const known = writer->FindTDIndex(this);
    if (known >= 0) {
        if (index)
            *index = known;
        return mgNoErr;
    }
    int32_t record = 0;
    if (m_rido) {
        if (MgErr err = m_rido->GetFlatSizeForSaving(&record, writer))
            return err;
    }
    if (MgErr err = TDImp::GetFlatSizeForSaving(&record, writer, index))
        return err;
    *size += record;
    return mgNoErr;
}

uint32_t TDRefnumImp::GetHashValue() const {
    // Only the descriptor's part is cached here: the identity may be edited
    // in place through a writable handle, and its own cached hash follows.
    return CachedHash() + (m_rido ? m_rido->GetHashValue() : 0);
}

bool TDRefnumImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    // Only refnums have the refnum code.
    TDRefnumImp const* const o = AsRefnumImp(&other);
    if (!o || !SameAsOfCode(other))
        return false;
    if (!m_rido || !o->m_rido)
        return !m_rido && !o->m_rido;
    return m_rido->IsSameAs(*o->m_rido);
}

void TDRefnumImp::GiveRIDo(TDImpPtr& copy, TDOMIdImpPtr (TDOMIdImp::*how)() const) const {
    auto* const target = dynamic_cast<TDRefnumImp*>(copy.get());
    if (target && m_rido)
        target->SetRIDo(((*m_rido).*how)());
}

void TDRefnumImp::MemberCloneOrCheckOut(TDImpPtr& copy) const {
    if (!copy)
        return;
    TDImp::MemberCloneOrCheckOut(copy);
    GiveRIDo(copy, &TDOMIdImp::CloneOrCheckOut);
}

void TDRefnumImp::MemberCheckIn(TDImpPtr& copy) const {
    if (!copy)
        return;
    TDImp::MemberCheckIn(copy);
    GiveRIDo(copy, &TDOMIdImp::CheckIn);
}

int32_t TDRefnumImp::UnephemeralizeTD(int32_t queryOnly) {
    // A query changes nothing, on an interned descriptor neither; it counts
    // the types the identity holds.
    if (queryOnly)
        return TDImp::UnephemeralizeTD(1) | (m_rido ? m_rido->UnephemeralizeTD(1) : 0);
    InvalidateHash();
    int32_t const result = TDImp::UnephemeralizeTD(0);
    if (!m_rido)
        return result;
    // A shared identity is never changed: one holding ephemeral types gives
    // way to a private copy.
    if (gRIDoDictionary.Find(*m_rido).get() == m_rido.get()) {
        if (!m_rido->UnephemeralizeTD(1))
            return result;
        TDOMIdImpPtr const copy = m_rido->CloneOrCheckOut();
        if (!copy)
            return result;
        m_rido = copy;
    }
    return result | m_rido->UnephemeralizeTD(0);
}

TDIter TDRefnumImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
    if (!outer || !m_rido)
        return outer;
    TDIter const inner = SkipTypedefWrappers(outer);
    int32_t const size = m_rido->GetFlatTDSize(options);
    if (!inner || size < 0 || inner.Avail() < kFlatTDHeaderSize + static_cast<uint32_t>(size) ||
        !m_rido->MakeFlatTD(inner.Ptr() + kFlatTDHeaderSize, 0, options)) {
        if (allocate)
            DSDisposePtr(outer.Ptr());
        return TDIter();
    }
    return outer;
}

MgErr TDRefnumImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    return m_rido ? m_rido->FlattenRIDoPartsForSaving(writer) : bogusError;
}

MgErr TDRefnumImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    return m_rido ? m_rido->ConstructRIDo(reader) : bogusError;
}

int32_t TDRefnumImp::DefinedType(int32_t) const {
    return GetRIDoKind() <= kLastDefinedKind ? 1 : 0;
}

int32_t TDRefnumImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    uint32_t const version = ReaderDataVersion(reader);
    TDDataBlock const block(reader, data, count, err, kCookieSize, kCookieSize);
    if (block.Source()) {
        auto const n = static_cast<uint32_t>(count);
        if (version != 0 && version <= kLastPlaceholderDataVersion)
            ClearMem(data, n * kCookieSize);
        else
            reader->GetEndianizer().Read4ByteVals(block.Source(), data, n);
    }
    return block.Consumed();
}

MgErr TDRefnumImp::CopyData(void const* src, void* dst, int32_t, ZBContext*) const {
    MoveBlock(src, dst, kCookieSize);
    return mgNoErr;
}

MgErr TDRefnumImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t) const {
    int32_t const kind = GetRIDoKind();
    int32_t const dstKind = dst->IsRefnum() ? dst->GetRIDoKind() : 0;
    TDTypeCode const code = dst->GetTypeCode();
    bool const tagToString = IsRefnumTag() && code == kStringCode;
    bool const toInteger = code == kInt32Code || code == kUInt32Code;
    if (kind != 0 && (dstKind & 0xFFFF) != (kind & 0xFFFF) && !tagToString && !toInteger)
        return Refuse("refkind", dstKind, "refkindSrc", kind);
    TDServices const& services = GetTDServices();
    if (tagToString) {
        if (!services.copyRefObjName)
            return mgNotSupported;
        uint32_t const cookie = Cookie(src);
        return services.copyRefObjName(&cookie, static_cast<LStrHandle*>(dstData), dst->GetSizeField());
    }
    if (toInteger && IsUserDefinedRef()) {
        if (!services.cookieToSession)
            return mgNotSupported;
        uint32_t session = 0;
        int32_t found = 0;
        MgErr const err = services.cookieToSession(Cookie(src), &session, &found);
        MoveBlock(&session, dstData, kCookieSize);
        return err;
    }
    if (toInteger || code == kRefnumCode) {
        uint32_t const cookie = Cookie(src);
        MoveBlock(&cookie, dstData, kCookieSize);
        return mgNoErr;
    }
    return Refuse("tcDst", code, "tcSrc", kRefnumCode);
}

int32_t TDRefnumImp::CmpTD(TDImp const* other, int32_t options) const {
    TDTypeCode const code = other->GetTypeCode();
    if (IsRefnumTag() && (code == kStringCode || code == kSubStringCode))
        return kCmpTagAsString;
    if (code != kRefnumCode)
        return kCmpTypeDiffers;
    int32_t const kind = GetRIDoKind();
    int32_t const otherKind = other->GetRIDoKind();
    if (kind == otherKind) {
        TDRefnumImp const* const o = AsRefnumImp(other);
        return o ? RefnumCmpTD(o, options) : kRIDoCmpOtherKind;
    }
    if (IsRefnumTag() || other->IsRefnumTag() || (kind != 0 && otherKind != 0))
        return kRIDoCmpOtherKind;
    TDImp const* const typed = kind == 0 ? other : this;
    if (typed->IsDataLogRef() && !typed->DefinedType(0))
        return kRIDoCmpOtherKind;
    return kCmpUntyped;
}

int32_t TDRefnumImp::CompareForSorting(TDImp const* other) const {
    if (int32_t const d = GetRIDoKind() - other->GetRIDoKind())
        return d;
    TDRefnumImp const* const o = AsRefnumImp(other);
    return m_rido && o ? m_rido->CompareForSorting(o->m_rido.get()) : 0;
}

int32_t TDRefnumImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) {
    int32_t r = visit(this, context);
    if (r == 0 && m_rido && recurse && recurse(this))
        r = m_rido->Traverse(visit, context, recurse);
    return r == -1 ? 0 : r;
}

bool HasFlatRefnumKind(TDIter inner, RIDoKind kind) {
    return inner && inner.Avail() >= kRIDoAt + 2 && FlatTDCode(inner) == kRefnumCode &&
           static_cast<uint16_t>(GetAWord(inner.Ptr() + kRIDoAt)) == kind;
}

int32_t TDRefnumImp::RefnumCmpTD(TDRefnumImp const*, int32_t) const {
    return 0;
}

int32_t CmpRefnumRIDos(TDOMIdImpPtr const& mine, TDRefnumImp const* other, int32_t options) {
    TDOMIdImpPtr const theirs = other ? other->GetRIDo() : TDOMIdImpPtr();
    if (!mine || !theirs)
        return kRIDoCmpNoRIDo;
    if (mine == theirs)
        return 0;
    int32_t result = mine->RIDoCmpForRefnum(theirs.get(), (options & kCmpRelaxedFlags) != 0);
    if (options & kCmpIgnoreBit2Flag)
        result &= ~kCmpBit2;
    return result;
}
