/*
 * Keeps an ordered list of event records as one refnum identity, and sizes, writes, hashes and
 * compares it by asking the records in list order. Flat input has each record's bounds checked
 * before that record is built; saved input is read record by record through the reader. Adding and
 * replacing go through one gate that shares records with interned types and copies the rest, and
 * each edit drops the cached hash first. Cloning and checking in share one rebuild step that gives
 * a whole new identity or none. For saving, the records' types must reach the writer before the
 * part that refers to them by index.
 */
#include "typedesc/refnum/TDEventRegRIDo.h"

#include <new>

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDOMIdOldForms.h"

namespace {

// Byte offsets in the flat form: the kind word lies at 0, the body size at 2, the count at 4 and
// the first record at 6.
constexpr uint32_t kBodySizeAt = 2;
constexpr uint32_t kCountAt = 4;
constexpr uint32_t kRecordsAt = 6;
constexpr int32_t kSavedCountSize = 4;
// The flat count is read as signed: from this value on it is refused.
constexpr uint32_t kFlatCountLimit = 0x8000;
// Flag word of the coarse pass of the comparison.
constexpr int32_t kCoarseFlags = 8;
// The caller's flag bit that asks for the fine pass.
constexpr int32_t kFineFlag = 0x2;

// Gives null both for a null identity and for one of another kind, so callers need a single test.
// The cast relies on TDEventRegRIDoImp answering true to IsEventRegRIDo.
TDEventRegRIDoImp const* AsEventReg(TDOMIdImp const* id) {
    return id && id->IsEventRegRIDo() ? static_cast<TDEventRegRIDoImp const*>(id) : nullptr;
}

// Looks at the record's type only: a record may itself be outside the dictionary and still be
// shared because its type is interned.
bool HasInternedType(TDEventRegRIDoInfoImp const& record) {
    return record.Type() && record.Type()->IsCheckedIn();
}

constexpr RIDoKind kKinds[] = {kEventRegRIDoKind};

}  // namespace

TDEventRegRIDoImp::TDEventRegRIDoImp(TDEventRegRIDoInfoImpPtr const& record) : TDOMIdImp(kEventRegRIDoKind) {
    m_events.push_back(record);
}

// Copies the pointers, not the records. Entries must not be null, because sizing, hashing and
// writing dereference each one untested.
TDEventRegRIDoImp::TDEventRegRIDoImp(EventInfoList const& events)
    : TDOMIdImp(kEventRegRIDoKind), m_events(events) {}

TDEventRegRIDoImp::~TDEventRegRIDoImp() = default;

TDOMIdImpPtr TDEventRegRIDoImp::NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version) {
    auto const* const start = reinterpret_cast<uint8_t const*>(flat);
    if (!HasFlatRIDoKind(flat, end) || end - start < static_cast<ptrdiff_t>(kRecordsAt))
        return TDOMIdImpPtr();
    // The body runs from the size word for as many bytes as it says.
    uint32_t const body = static_cast<uint16_t>(GetAWord(start + kBodySizeAt));
    uint32_t const count = static_cast<uint16_t>(GetAWord(start + kCountAt));
    // The body counts from its own size word, so it holds at least 4 bytes, the size word and the
    // count. An empty identity is 6 bytes with a body of 4; one record with a 4-byte type makes 18
    // bytes and a body of 16.
    if (body < kRecordsAt - kBodySizeAt || body > static_cast<uint32_t>(end - start) - kBodySizeAt ||
        count >= kFlatCountLimit)
        return TDOMIdImpPtr();
    uint8_t const* const bound = start + kBodySizeAt + body;
    uint8_t const* p = start + kRecordsAt;
    // A record needs at least its 8-byte header, so a count of 100 with fewer than 800 bytes left
    // is refused here, before reserve asks for memory on the strength of the count.
    if (static_cast<uint64_t>(count) * kEventRecordHeaderSize > static_cast<uint64_t>(bound - p))
        return TDOMIdImpPtr();
    auto* const id = new (std::nothrow) TDEventRegRIDoImp();
    // The pointer owns the identity from here on, so each early return below releases what was
    // built so far.
    TDOMIdImpPtr held(id);
    if (!id)
        return held;
    try {
        id->m_events.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            // With 8 bytes known to be left, the subtraction of 2 in the next test cannot wrap.
            if (bound - p < static_cast<ptrdiff_t>(kEventRecordHeaderSize))
                return TDOMIdImpPtr();
            // The next record follows the type, found through the record's
            // first word and the type's size word.
            uint32_t const w = static_cast<uint16_t>(GetAWord(p));
            // The type's size word takes two bytes at p + w, so w must leave room for both.
            if (w > static_cast<uint32_t>(bound - p) - 2)
                return TDOMIdImpPtr();
            uint32_t const typeSize = static_cast<uint16_t>(GetAWord(p + w));
            if (typeSize > static_cast<uint32_t>(bound - p) - w)
                return TDOMIdImpPtr();
            uint8_t const* const next = p + w + typeSize;
            // A record whose first word is 0 reads that same word as its type size and gets next
            // equal to p. Refusing it keeps the loop moving forward.
            if (next <= p)
                return TDOMIdImpPtr();
            TDEventRegRIDoInfoImpPtr record(new (std::nothrow) TDEventRegRIDoInfoImp(p, next, nullptr, version));
            // The record's constructor reports a type that does not build only by leaving Type()
            // null.
            if (!record || !record->Type())
                return TDOMIdImpPtr();
            // Listed as built, without the copy AddEvent would make of a record with a private
            // type.
            id->m_events.push_back(record);
            p = next;
        }
    } catch (std::bad_alloc const&) {
        return TDOMIdImpPtr();
    }
    return held;
}

TDOMIdImpPtr TDEventRegRIDoImp::ForSaved(RIDoKind) {
    return TDOMIdImpPtr(new (std::nothrow) TDEventRegRIDoImp());
}

TDEventRegRIDoInfoImpPtr TDEventRegRIDoImp::GetEvent(uint32_t index) const {
    if (index >= m_events.size() || !m_events[index] || !m_events[index]->Type())
        return TDEventRegRIDoInfoImpPtr();
    TDEventRegRIDoInfoImpPtr const& record = m_events[index];
    // A caller that changes the copy of a record with a private type must hand it back through
    // SetEvent for the list to see the change.
    return HasInternedType(*record) ? record : record->CloneOrCheckOut();
}

TDEventRegRIDoInfoImpPtr TDEventRegRIDoImp::Listed(TDEventRegRIDoInfoImpPtr const& record, MgErr* err) {
    if (!record || !record->Type()) {
        *err = mgArgErr;
        return TDEventRegRIDoInfoImpPtr();
    }
    // A null result from here on means the copy failed, as a missing record or type has been
    // refused above.
    TDEventRegRIDoInfoImpPtr listed = HasInternedType(*record) ? record : record->CloneOrCheckOut();
    *err = listed ? mgNoErr : mFullErr;
    return listed;
}

MgErr TDEventRegRIDoImp::AddEvent(TDEventRegRIDoInfoImpPtr const& record) {
    return InsertEvent(record, GetEventCount());
}

MgErr TDEventRegRIDoImp::InsertEvent(TDEventRegRIDoInfoImpPtr const& record, uint32_t index) {
    InvalidateHash();
    MgErr err = mgNoErr;
    // The record is judged before the index, so a failed copy is reported even when the index is
    // out of range too.
    TDEventRegRIDoInfoImpPtr const listed = Listed(record, &err);
    if (err)
        return err;
    // An index equal to the count is allowed and appends, which is how AddEvent works; SetEvent
    // needs an existing entry and refuses it.
    if (index > m_events.size())
        return mgArgErr;
    try {
        m_events.insert(m_events.begin() + index, listed);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

MgErr TDEventRegRIDoImp::SetEvent(TDEventRegRIDoInfoImpPtr const& record, uint32_t index) {
    InvalidateHash();
    MgErr err = mgNoErr;
    TDEventRegRIDoInfoImpPtr const listed = Listed(record, &err);
    if (err)
        return err;
    if (index >= m_events.size())
        return mgArgErr;
    m_events[index] = listed;
    return mgNoErr;
}

MgErr TDEventRegRIDoImp::RemoveEvent(uint32_t index) {
    InvalidateHash();
    if (index >= m_events.size())
        return mgArgErr;
    m_events.erase(m_events.begin() + index);
    return mgNoErr;
}

MgErr TDEventRegRIDoImp::RemoveAllEvents() {
    InvalidateHash();
    // Swapping with an empty temporary gives back the list's memory along with its records, where
    // clear() may keep the capacity.
    EventInfoList().swap(m_events);
    return mgNoErr;
}

int32_t TDEventRegRIDoImp::GetFlatTDSize(uint32_t version) const {
    // Two records with 4-byte types give 6 + 12 + 12 = 30 bytes.
    uint32_t size = kRecordsAt;
    for (TDEventRegRIDoInfoImpPtr const& record : m_events)
        size += record->GetFlatTDSize(version);
    return static_cast<int32_t>(size);
}

MgErr TDEventRegRIDoImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const {
    if (MgErr err = TDOMIdImp::GetFlatSizeForSaving(size, writer))
        return err;
    *size += kSavedCountSize;
    for (TDEventRegRIDoInfoImpPtr const& record : m_events) {
        // The record overwrites its size argument instead of adding to it, hence the separate
        // variable. Asking for the size also registers the type with the writer, so a type shared
        // by two records adds its own bytes once.
        int32_t own = 0;
        MgErr const err = record->GetFlatSizeForSaving(&own, writer);
        *size += own;
        if (err)
            return err;
    }
    return mgNoErr;
}

uint32_t TDEventRegRIDoImp::GetHashValue() const {
    return CachedHash([this] {
        uint32_t h = TDOMIdImp::GetHashValue();
        uint32_t i = 0;
        // The growing rotation makes the order of the records count. From h = 0x211, a record hash
        // of 0x10 gives 0x221 rotated by 1, 0x442; a second of 1 gives 0x443 rotated by 2, 0x110C.
        // The 32nd record is rotated by 0.
        for (TDEventRegRIDoInfoImpPtr const& record : m_events)
            h = TDUtilityRotateLeft(h + record->GetHashValue(), ++i % 32);
        return h;
    });
}

bool TDEventRegRIDoImp::IsSameAs(TDOMIdImp const& other) const {
    if (&other == this)
        return true;
    TDEventRegRIDoImp const* const o = AsEventReg(&other);
    // The size test must come before the loop, which indexes both lists with the same i.
    if (!o || !TDOMIdImp::IsSameAs(other) || o->m_events.size() != m_events.size())
        return false;
    for (size_t i = 0; i < m_events.size(); ++i) {
        if (!m_events[i]->IsSameAs(*o->m_events[i]))
            return false;
    }
    return true;
}

TDOMIdImpPtr TDEventRegRIDoImp::Rebuilt(TDEventRegRIDoInfoImpPtr (TDEventRegRIDoInfoImp::*how)() const) const {
    try {
        EventInfoList events;
        events.reserve(m_events.size());
        for (TDEventRegRIDoInfoImpPtr const& record : m_events) {
            // One failure abandons the whole list, so the caller gets null instead of an identity
            // with fewer events.
            TDEventRegRIDoInfoImpPtr made = ((*record).*how)();
            if (!made)
                return TDOMIdImpPtr();
            events.push_back(made);
        }
        return TDOMIdImpPtr(new (std::nothrow) TDEventRegRIDoImp(events));
    } catch (std::bad_alloc const&) {
        return TDOMIdImpPtr();
    }
}

TDOMIdImpPtr TDEventRegRIDoImp::CloneOrCheckOut() const {
    return Rebuilt(&TDEventRegRIDoInfoImp::CloneOrCheckOut);
}

TDOMIdImpPtr TDEventRegRIDoImp::CheckIn() const {
    return InternRIDo(*this, [this] { return Rebuilt(&TDEventRegRIDoInfoImp::CheckIn); });
}

uint8_t* TDEventRegRIDoImp::MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const {
    uint8_t* const block = TDOMIdImp::MakeFlatTD(buffer, allocate, version);
    if (!block)
        return nullptr;
    uint32_t const size = static_cast<uint32_t>(GetFlatTDSize(version));
    // The stored size leaves out the 2-byte kind word: 30 bytes in all are written as 28, and
    // NewFromFlat adds the 2 back to find the end.
    SetAWord(block + kBodySizeAt, static_cast<int16_t>(size - kBodySizeAt));
    SetAWord(block + kCountAt, static_cast<int16_t>(m_events.size()));
    TDIter at(block + kRecordsAt, size - kRecordsAt);
    // Each record returns the position after itself, where the next one starts, so a record must
    // write exactly the bytes that GetFlatTDSize counted for it.
    for (TDEventRegRIDoInfoImpPtr const& record : m_events)
        at = record->MakeFlatTD(at, version);
    return block;
}

// This pass must run before FlattenRIDoPartsForSaving, which writes an index for each type and not
// the type itself.
MgErr TDEventRegRIDoImp::FlattenRIDoForSaving(TDDataWriter* writer) const {
    for (TDEventRegRIDoInfoImpPtr const& record : m_events) {
        if (MgErr err = record->FlattenRIDoForSaving(writer))
            return err;
    }
    return mgNoErr;
}

MgErr TDEventRegRIDoImp::FlattenRIDoPartsForSaving(TDDataWriter* writer) const {
    if (MgErr err = TDOMIdImp::FlattenRIDoPartsForSaving(writer))
        return err;
    writer->WriteU32(GetEventCount());
    for (TDEventRegRIDoInfoImpPtr const& record : m_events) {
        // A record without type fails here after its kind and code are written, so an error leaves
        // a partial form in the writer.
        if (MgErr err = record->FlattenRIDoPartsForSaving(writer))
            return err;
    }
    return mgNoErr;
}

MgErr TDEventRegRIDoImp::ConstructRIDo(TDDataReader* reader) {
    InvalidateHash();
    uint32_t const count = reader->ReadU32();
    // Each record takes bytes of the input: a reader at its end stops it.
    for (uint32_t i = 0; i < count && !reader->GetError(); ++i) {
        TDEventRegRIDoInfoImpPtr const record(new (std::nothrow) TDEventRegRIDoInfoImp(0, 0, TDImpPtr()));
        if (!record)
            return mFullErr;
        if (MgErr err = record->ConstructRIDo(reader))
            return err;
        // Records read before an error stay listed, since nothing here takes them out again.
        if (MgErr err = AddEvent(record))
            return err;
    }
    // This also catches a failed read of the count, where the loop body has not run at all.
    return reader->GetError() ? bogusError : mgNoErr;
}

int32_t TDEventRegRIDoImp::CompareForSorting(TDOMIdImp const* other) const {
    TDEventRegRIDoImp const* const o = AsEventReg(other);
    // An identity of another kind yields 0 as well, so 0 alone does not prove equality.
    if (!o)
        return 0;
    // The shorter list sorts first whatever its records hold: 2 events against 5 give -3.
    if (int32_t const d = static_cast<int32_t>(GetEventCount()) - static_cast<int32_t>(o->GetEventCount()))
        return d;
    for (size_t i = 0; i < m_events.size(); ++i) {
        if (int32_t const r = m_events[i]->CompareForSorting(o->m_events[i].get()))
            return r;
    }
    return 0;
}

int32_t TDEventRegRIDoImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) {
    int32_t r = 0;
    for (TDEventRegRIDoInfoImpPtr const& record : m_events) {
        // A record turns -1 from its type into 0, so the walk goes on with the next record;
        // another nonzero result ends it and is returned.
        if ((r = record->Traverse(visit, context, recurse)) != 0)
            break;
    }
    return r == -1 ? 0 : r;
}

int32_t TDEventRegRIDoImp::RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const {
    TDEventRegRIDoImp const* const o = AsEventReg(other);
    if (!o || o->GetEventCount() != GetEventCount())
        return kRIDoCmpIncompatible;
    // The coarse pass covers the whole list before the fine one starts. If record 0 differs only
    // finely and record 2 has another code, the answer is therefore incompatible and not the fine
    // difference of record 0.
    for (size_t i = 0; i < m_events.size(); ++i) {
        if (EventInfoCmp(m_events[i].get(), o->m_events[i].get(), kCoarseFlags))
            return kRIDoCmpIncompatible;
    }
    if (!(flags & kFineFlag))
        return 0;
    for (size_t i = 0; i < m_events.size(); ++i) {
        if (int32_t const r = EventInfoCmp(m_events[i].get(), o->m_events[i].get(), flags))
            return r;
    }
    return 0;
}

TDOMIdImpPtr TDEventRegRIDoKind::New() {
    return TDOMIdImpPtr(new (std::nothrow) TDEventRegRIDoImp());
}

TDOMIdImpPtr TDEventRegRIDoKind::New(TDREventRegRIDoInfo const& record) {
    if (!record.GetImpPtr() || !record.GetImpPtr()->Type())
        return TDOMIdImpPtr();
    // The identity holds the handle's own record; unlike AddEvent, this makes no copy when the
    // type is private.
    return TDOMIdImpPtr(new (std::nothrow) TDEventRegRIDoImp(record.GetImpPtr()));
}

void RegisterTDEventRegRIDoKind() {
    RegisterTDOMIdKinds<TDEventRegRIDoImp>(kKinds);
}
