/*
 * Stores one event as a kind, a code and an optional type, and does for a single record the
 * sizing, writing, reading, hashing and comparing that an identity runs over its list. Private
 * records may be changed through the setters, which drop the cached hash. Checking in looks for an
 * equal record in the shared dictionary and, when there is none, offers it a new one with a
 * checked-in type. Saving takes two steps in order, first the type to the writer, then the two
 * words with the type's index. The handles test for a record before they reach into it.
 */
#include "typedesc/refnum/TDEventRegRIDoInfo.h"

#include <new>

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

static const char _rcsid_[] = "";

Dictionary<TDEventRegRIDoInfoImpPtr, TDEventRegRIDoInfoImp> gEventRegRIDoInfoDictionary;

namespace {

constexpr char kModule[] = "typedesc/TDEventRegRIDo";
// Offsets within a flat record. The word at 0 holds the header size, 8, which leads from the
// record to its type.
constexpr uint32_t kKindAt = 2;
constexpr uint32_t kCodeAt = 4;
constexpr int32_t kSavedWordsSize = 6;
constexpr uint32_t kKindRotation = 8;

TDEventRegRIDoInfoImpPtr NewRecord(int16_t kind, uint32_t code, TDImpPtr const& type) {
    return TDEventRegRIDoInfoImpPtr(new (std::nothrow) TDEventRegRIDoInfoImp(kind, code, type));
}

}  // namespace

// The caller must guarantee 8 readable bytes at flat, because the kind and the code are read
// before end is looked at. NewFromFlat does so by testing the bytes left before each record.
TDEventRegRIDoInfoImp::TDEventRegRIDoInfoImp(uint8_t const* flat, uint8_t const* end, ZBContext*, uint32_t version)
    : m_kind(static_cast<int16_t>(GetAWord(flat + kKindAt))),
      m_code(static_cast<uint32_t>(GetALong(flat + kCodeAt))) {
    uint8_t const* const at = flat + kEventRecordHeaderSize;
    if (end <= at)
        return;
    // The readers take the bytes as constant; the iterator's type does not.
    TDIter pos(const_cast<uint8_t*>(at), static_cast<uint32_t>(end - at));
    // The descriptor is built only once it is known to lie whole within the bytes given; otherwise
    // m_type stays null, which callers take as failure.
    if (FlatTDWhole(pos))
        ConstructEltTD(m_type, &pos, 0, version);
}

TDEventRegRIDoInfoImp::~TDEventRegRIDoInfoImp() = default;

void TDEventRegRIDoInfoImp::SetKind(int16_t kind) {
    m_kind = kind;
    // The cached hash mixes in the kind, so without this GetHashValue would go on returning the
    // value for the old one.
    InvalidateHash();
}

void TDEventRegRIDoInfoImp::SetCode(uint32_t code) {
    m_code = code;
    InvalidateHash();
}

// A null type is accepted and leaves a record that AddEvent refuses and that cannot be saved.
void TDEventRegRIDoInfoImp::SetTD(TDImpPtr const& type) {
    InvalidateHash();
    m_type = type;
}

uint32_t TDEventRegRIDoInfoImp::GetFlatTDSize(uint32_t version) const {
    return kEventRecordHeaderSize + (m_type ? m_type->GetFlatTDSize(version) : 0);
}

TDIter TDEventRegRIDoInfoImp::MakeFlatTD(TDIter it, uint32_t version) const {
    uint8_t* const p = it.Ptr();
    // NewFromFlat adds this word to the record's start to find the type's size word, so it must
    // match where the type is written below.
    SetAWord(p, static_cast<int16_t>(kEventRecordHeaderSize));
    SetAWord(p + kKindAt, m_kind);
    SetALong(p + kCodeAt, static_cast<int32_t>(m_code));
    TDIter const at = it.Advance(kEventRecordHeaderSize);
    if (!m_type)
        return at;
    uint32_t const size = m_type->GetFlatTDSize(version);
    // The type gets a window of exactly its own size. Size and bytes must be asked for the same
    // version, or the position returned would not be the end of the type.
    m_type->MakeFlatTD(at.Limit(size), 0, version);
    return at.Advance(size);
}

uint32_t TDEventRegRIDoInfoImp::GetHashValue() const {
    return m_hash.Get([this] {
        // The kind is sign-extended before the rotation, so -1 becomes 0xFFFFFFFF. Kind 1 and code
        // 5 without a type give 0x100 + 5 = 0x105.
        uint32_t const kind = static_cast<uint32_t>(static_cast<int32_t>(m_kind));
        return TDUtilityRotateLeft(kind, kKindRotation) + m_code + (m_type ? m_type->GetHashValue() : 0);
    });
}

bool TDEventRegRIDoInfoImp::IsSameAs(TDEventRegRIDoInfoImp const& other) const {
    if (m_kind != other.m_kind || m_code != other.m_code)
        return false;
    // Two records without type are the same; one with and one without are not.
    if (!m_type || !other.m_type)
        return !m_type && !other.m_type;
    return m_type->IsSameAs(*other.m_type);
}

TDEventRegRIDoInfoImpPtr TDEventRegRIDoInfoImp::CloneOrCheckOut() const {
    TDImpPtr type;
    // Only a type that exists and fails to copy is an error; a record without type is cloned
    // without one.
    if (m_type && !(type = CloneTD(m_type.get())))
        return TDEventRegRIDoInfoImpPtr();
    return NewRecord(m_kind, m_code, type);
}

TDEventRegRIDoInfoImpPtr TDEventRegRIDoInfoImp::CheckIn() const {
    // The lookup comes first, so an equal record already interned costs neither a type check-in
    // nor an allocation.
    if (TDEventRegRIDoInfoImpPtr found = gEventRegRIDoInfoDictionary.Find(*this))
        return found;
    TDImpPtr type;
    if (m_type && !(type = CheckInTD(m_type.get())))
        return TDEventRegRIDoInfoImpPtr();
    TDEventRegRIDoInfoImpPtr fresh = NewRecord(m_kind, m_code, type);
    if (!fresh)
        return fresh;
    // The hash is there before any other thread can see the record.
    fresh->GetHashValue();
    // Without a table the fresh record is returned as it is.
    (void)gEventRegRIDoInfoDictionary.Add(fresh);
    return fresh;
}

MgErr TDEventRegRIDoInfoImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const {
    *size = kSavedWordsSize;
    if (!m_type)
        return mgNoErr;
    int32_t index = writer->FindTDIndex(m_type.get());
    MgErr err = mgNoErr;
    if (index < 0) {
        // The type's own record is counted only while the writer lacks the type; a later record
        // with the same type adds just the index field.
        int32_t own = 0;
        err = m_type->GetFlatSizeForSaving(&own, writer, nullptr);
        // Registering supplies the index, which must be known before the size of its field can be
        // worked out below.
        if (!err)
            err = writer->RegisterTD(m_type, &index);
        *size += own;
    }
    *size += TDIndexFieldSize(index);
    return err;
}

MgErr TDEventRegRIDoInfoImp::FlattenRIDoForSaving(TDDataWriter* writer) const {
    // A missing type is no error in this step; FlattenRIDoPartsForSaving reports it.
    if (!m_type || writer->FindTDIndex(m_type.get()) >= 0)
        return mgNoErr;
    return TDR(m_type, 1).FlattenTDForSaving(writer, nullptr);
}

MgErr TDEventRegRIDoInfoImp::FlattenRIDoPartsForSaving(TDDataWriter* writer) const {
    writer->WriteI16(m_kind);
    writer->WriteU32(m_code);
    if (!m_type)
        return bogusError;
    m_type->FlattenIndexForSaving(writer);
    return mgNoErr;
}

MgErr TDEventRegRIDoInfoImp::ConstructRIDo(TDDataReader* reader) {
    InvalidateHash();
    m_kind = reader->ReadI16();
    m_code = reader->ReadU32();
    // After a failed read the type reference is not read at all, and the null type makes the
    // result an error.
    m_type = reader->GetError() ? TDImpPtr() : reader->ReadTDRef();
    return m_type && !reader->GetError() ? mgNoErr : bogusError;
}

int32_t TDEventRegRIDoInfoImp::CompareForSorting(TDEventRegRIDoInfoImp const* other) const {
    // Both kinds are widened to 32 bits, so the difference cannot overflow: at the extreme, -32768
    // - 32767 = -65535.
    if (int32_t const d = static_cast<int32_t>(m_kind) - static_cast<int32_t>(other->m_kind))
        return d;
    // Codes use the full unsigned range, so a subtraction could give the wrong sign: 0 minus
    // 0xFFFFFFFF wraps to 1, though 0 must sort first.
    if (m_code != other->m_code)
        return m_code < other->m_code ? -1 : 1;
    if (int32_t const d = (m_type ? 1 : 0) - (other->m_type ? 1 : 0))
        return d;
    // The test above leaves either both types present or both absent, so one check covers the two
    // pointers.
    return m_type ? CompareTDAttributes(m_type.get(), other->m_type.get()) : 0;
}

int32_t TDEventRegRIDoInfoImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) {
    if (!m_type)
        return 0;
    int32_t const r = m_type->Traverse(visit, context, recurse);
    // A -1 ends the walk of this type only; as 0 it lets the identity go on to its next record.
    return r == -1 ? 0 : r;
}

int32_t EventInfoCmp(TDEventRegRIDoInfoImp const* a, TDEventRegRIDoInfoImp const* b, int32_t flags) {
    // Two records without type yield 0x40 here although IsSameAs calls them the same when kind and
    // code agree.
    if (!a || !b || a->GetCode() != b->GetCode() || !a->Type() || !b->Type())
        return 0x40;
    return CmpTDs(a->Type(), b->Type(), flags);
}

size_t PurgeEventRegRIDoInfoDictionary() {
    return gEventRegRIDoInfoDictionary.Purge();
}

// Serves as the guard before m_imp is dereferenced, so using an empty handle leaves a report and
// yields a default value or an error.
bool TDREventRegRIDoInfo::HasInternals() const {
    if (m_imp)
        return true;
    DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "This type descriptor has no internals!";
    return false;
}

TDREventRegRIDoInfoConst::TDREventRegRIDoInfoConst(int16_t kind, uint32_t code, TDR const& type) {
    // The fresh record serves as the key for the lookup; the handle takes what CheckIn returns,
    // and stays empty when the allocation or the check-in fails.
    if (TDEventRegRIDoInfoImpPtr const fresh = NewRecord(kind, code, type.GetTDImpPtr()))
        m_imp = fresh->CheckIn();
}

TDR TDREventRegRIDoInfoConst::GetType() const {
    return HasInternals() ? TDRConst(m_imp->GetTDImpPtr(), 1) : TDRConst();
}

TDWEventRegRIDoInfo::TDWEventRegRIDoInfo(int16_t kind, uint32_t code, TDR const& type)
    : TDREventRegRIDoInfo(NewRecord(kind, code, type.GetTDImpPtr())) {}

TDW TDWEventRegRIDoInfo::GetType() const {
    return HasInternals() ? TDW(m_imp->GetTDImpPtr(), 1) : TDW();
}

// The method is const because the handle itself stays as it is; the record changes, and other
// handles holding the same record see it.
MgErr TDWEventRegRIDoInfo::SetKind(int16_t kind) const {
    if (!HasInternals())
        return bogusError;
    m_imp->SetKind(kind);
    return mgNoErr;
}

MgErr TDWEventRegRIDoInfo::SetCode(uint32_t code) const {
    if (!HasInternals())
        return bogusError;
    m_imp->SetCode(code);
    return mgNoErr;
}

MgErr TDWEventRegRIDoInfo::SetType(TDR const& type) const {
    if (!HasInternals())
        return bogusError;
    m_imp->SetTD(type.GetTDImpPtr());
    return mgNoErr;
}
