/*
 * Converts IVI refnum identities to bytes and back, in a compact flat form and in a saved form,
 * and keeps the ordered record list behind them. Callers' records go in through PutSubType, which
 * copies them and drops the cached hash. The flat reader and writer must agree byte for byte:
 * MakeFlatTD writes only what FlatWritable accepts, and NewFromFlat applies the same test to what
 * it has read. Both the flat and the saved reader count their nesting in one per-thread counter.
 */
#include "typedesc/refnum/TDIVIOMId.h"

#include <cstring>
#include <limits>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/refnum/TDContainerRIDo.h"
#include "typedesc/refnum/TDOMIdKinds.h"

namespace {

// The kind word fills bytes 0 and 1. Byte 2 is L in the layout with records but the class's length
// byte in the older one, where byte 3 is already the first character of the class.
constexpr uint32_t kLengthAt = 2;
constexpr uint32_t kClassAt = 3;
// The largest L the reader takes for the layout with records.
constexpr int64_t kMaxFlatPartLength = std::numeric_limits<int8_t>::max();

// The downcast rests on IsIVIOMId, so null and identities of other kinds both come out as null and
// callers need a single test.
TDIVIOMIdImp const* AsIVI(TDOMIdImp const* id) {
    return id && id->IsIVIOMId() ? static_cast<TDIVIOMIdImp const*>(id) : nullptr;
}

// IVI identities being read on this thread, the one being read included:
// records nest identities, so hostile input could otherwise nest them
// without bound.
thread_local uint32_t s_readNesting = 0;

class ReadNesting {
public:
    // Counts before TooDeep is asked, so kMaxNestingDepth levels pass and the next is refused. The
    // destructor takes the count back on every return path.
    ReadNesting() { ++s_readNesting; }
    ~ReadNesting() { --s_readNesting; }
    ReadNesting(ReadNesting const&) = delete;
    ReadNesting& operator=(ReadNesting const&) = delete;
    bool TooDeep() const { return s_readNesting > kMaxNestingDepth; }
};

// The Pascal string at p within end: its length, its text after p.
bool PStrWithin(uint8_t const* p, uint8_t const* end, uint32_t* length) {
    if (p >= end)
        return false;
    *length = *p;
    // One byte goes to the length itself: with 4 bytes left a length of 3 fits (4 - 1 >= 3) and 4
    // does not. The test above keeps the difference from being negative before the cast.
    return static_cast<size_t>(end - p - 1) >= *length;
}

// What the handles give out when there is no record to copy. A writable one is built anew on each
// call, since its holder may change it; a read-only one is interned and shared.
TDIVISubTypeImpPtr ZeroRecord(bool writable) {
    TDOMIdImpPtr const basic = writable ? TDBasicRIDoKind::New(0) : TDBasicRIDoKind::Interned(0);
    TDIVISubTypeImpPtr record(new (std::nothrow) TDIVISubTypeImp(0, basic));
    return writable || !record ? record : record->CheckIn();
}

}  // namespace

TDIVIOMIdImp::TDIVIOMIdImp(char const* ioClass) : TDIOBaseRIDoImp(kKind, ioClass ? ioClass : kDefaultClass) {}

TDIVIOMIdImp::~TDIVIOMIdImp() = default;

TDOMIdImpPtr TDIVIOMIdImp::NewFromFlat(unsigned short const* flat, uint8_t const* end, ZBContext* context,
                                       uint32_t version) {
    auto const* const p = reinterpret_cast<uint8_t const*>(flat);
    ReadNesting const nesting;
    // Byte 3 is read in either layout, so at least 4 bytes must be there.
    if (nesting.TooDeep() || end < p || static_cast<size_t>(end - p) <= kClassAt)
        return TDOMIdImpPtr();
    auto const b0 = static_cast<int8_t>(p[kLengthAt]);
    auto const b1 = static_cast<int8_t>(p[kClassAt]);
    auto* const id = new (std::nothrow) TDIVIOMIdImp(flat, version);
    TDOMIdImpPtr held(id);
    if (!id)
        return held;
    uint32_t length = 0;
    // Class "IVI" without records has 5 at byte 2 and 3 at byte 3; 5 > 3 selects this branch, and
    // the part ends at 3 + 5 = 8. In the older layout the same bytes are 3 and 'I' (73), and 3 >
    // 73 fails.
    if (b0 > b1) {
        uint8_t const* const partEnd = p + kClassAt + static_cast<uint32_t>(b0);
        if (partEnd > end || !PStrWithin(p + kClassAt, partEnd, &length))
            return TDOMIdImpPtr();
        uint8_t const* const count = p + kClassAt + 1 + length;
        // The order matters: a class that fills the part leaves no count byte, so count is
        // compared with partEnd before it is read.
        if (count >= partEnd || id->SetFlatIOClass(p + kClassAt + 1, length) != mgNoErr ||
            !id->ReadFlatSubTypes(count + 1, *count, partEnd, context, version))
            return TDOMIdImpPtr();
    } else {
        // The older part: the class at 2, or, for a zero byte there, at 3.
        uint32_t const at = b0 != 0 ? kLengthAt : kClassAt;
        // The older part has no length of its own, so only end bounds the class.
        if (!PStrWithin(p + at, end, &length) || id->SetFlatIOClass(p + at + 1, length) != mgNoErr)
            return TDOMIdImpPtr();
    }
    // Refuses what MakeFlatTD could not write. For example, bytes 0 and 126 followed by a class
    // starting with 'I' read as a 126-byte class: 126 + 2 exceeds 127, and the older layout would
    // need 126 <= 73.
    return id->FlatWritable(version) ? held : TDOMIdImpPtr();
}

// The flat form stores no record lengths. The next record is therefore looked for at the size the
// one just built would be written with, which is why a record whose written size does not show
// where it ends may only come last. The records are new here, so they are stored without the copy
// PutSubType makes.
bool TDIVIOMIdImp::ReadFlatSubTypes(uint8_t const* p, uint32_t count, uint8_t const* partEnd, ZBContext* context,
                                    uint32_t version) {
    try {
        m_subTypes.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            TDIVISubTypeImpPtr const record = TDIVISubTypeImp::NewFromFlat(p, partEnd, context, version);
            int32_t const size = record ? record->GetFlatTDSize(version) : -1;
            if (size < 0)
                return false;
            m_subTypes.push_back(record);
            p += size;
        }
    } catch (std::bad_alloc const&) {
        return false;
    }
    return true;
}

TDOMIdImpPtr TDIVIOMIdImp::ForSaved(RIDoKind) {
    return TDOMIdImpPtr(new (std::nothrow) TDIVIOMIdImp(nullptr));
}

// The constructor turns null into "IVI", so the class is set in a second step that takes ioClass
// as it is. TDIVIOMIdKind::New is the one that puts in the default for null.
TDOMIdImpPtr TDIVIOMIdImp::New(char const* ioClass) {
    auto* const id = new (std::nothrow) TDIVIOMIdImp(nullptr);
    TDOMIdImpPtr held(id);
    if (!id || id->SetIOClass(ioClass) != mgNoErr)
        return TDOMIdImpPtr();
    return held;
}

MgErr TDIVIOMIdImp::PutSubType(TDIVISubTypeImpPtr const& record, uint32_t index, bool replace) {
    // An index equal to the count is valid for inserting, where it appends, but not for replacing.
    if (!record || !record->GetRIDoImpPtr() || index > m_subTypes.size() || (replace && index == m_subTypes.size()))
        return mgArgErr;
    // The copy is made before the list or the hash is touched, so a failed copy leaves the
    // identity as it was.
    TDIVISubTypeImpPtr const copy = record->CloneOrCheckOut();
    if (!copy)
        return mFullErr;
    InvalidateHash();
    if (replace) {
        m_subTypes[index] = copy;
        return mgNoErr;
    }
    try {
        m_subTypes.insert(m_subTypes.begin() + index, copy);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

MgErr TDIVIOMIdImp::AddSubType(TDIVISubTypeImpPtr const& record) {
    return PutSubType(record, GetSubTypeCount(), false);
}

MgErr TDIVIOMIdImp::InsertSubType(TDIVISubTypeImpPtr const& record, uint32_t index) {
    return PutSubType(record, index, false);
}

MgErr TDIVIOMIdImp::SetSubType(TDIVISubTypeImpPtr const& record, uint32_t index) {
    return PutSubType(record, index, true);
}

TDIVISubTypeImpPtr TDIVIOMIdImp::GetSubType(uint32_t index) const {
    // Hands out a copy because a change to a record resets only that record's own hash; the hash
    // cached in this identity would go stale.
    return index < m_subTypes.size() ? m_subTypes[index]->CloneOrCheckOut() : TDIVISubTypeImpPtr();
}

MgErr TDIVIOMIdImp::RemoveSubType(uint32_t index) {
    if (index >= m_subTypes.size())
        return mgArgErr;
    InvalidateHash();
    m_subTypes.erase(m_subTypes.begin() + index);
    return mgNoErr;
}

MgErr TDIVIOMIdImp::RemoveAllSubTypes() {
    InvalidateHash();
    // Swapping with an empty vector also releases the storage, which clear() would keep.
    std::vector<TDIVISubTypeImpPtr>().swap(m_subTypes);
    return mgNoErr;
}

int32_t TDIVIOMIdImp::GetFlatTDSize(uint32_t version) const {
    if (WritesOlderLayout())
        return TDIOBaseRIDoImp::GetFlatTDSize(version);
    // The 2 stands for the bytes the base does not count: L and the record count. The sum is kept
    // in 64 bits so that an overflow shows up below as -1 instead of wrapping.
    int64_t size = TDIOBaseRIDoImp::GetFlatTDSize(version) + 2;
    for (TDIVISubTypeImpPtr const& record : m_subTypes) {
        int32_t const one = record->GetFlatTDSize(version);
        if (one < 0)
            return -1;
        size += one;
    }
    return size > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(size);
}

int64_t TDIVIOMIdImp::FlatPartLength(uint32_t version) const {
    // The 2 covers the class's length byte and the count byte. "IVI" with one record of 6 bytes
    // gives 3 + 2 + 6 = 11.
    int64_t length = IOClass().Length() + 2;
    for (TDIVISubTypeImpPtr const& record : m_subTypes) {
        int32_t const one = record->GetFlatTDSize(version);
        if (one < 0)
            return -1;
        length += one;
    }
    return length;
}

bool TDIVIOMIdImp::WritesOlderLayout() const {
    uint32_t const n = IOClass().Length();
    // The last test is the reader's own, negated: the older layout is chosen only if the signed
    // byte at 2 will not exceed the one at 3. A class of 200 bytes starting with 'I' passes, as
    // 200 is -56 when signed; one of 126 bytes fails, as 126 > 73. The length test comes first, so
    // the text is not empty when its first character is read.
    return m_subTypes.empty() && n + 2 > kMaxFlatPartLength &&
           static_cast<int8_t>(n) <= static_cast<int8_t>(IOClass().Text()[0]);
}

bool TDIVIOMIdImp::RecordsDelimited() const {
    // Written as i + 1 < size() because size() - 1 would wrap round for an empty list.
    for (size_t i = 0; i + 1 < m_subTypes.size(); ++i) {
        TDOMIdImpPtr const rido = m_subTypes[i]->GetRIDoImpPtr();
        if (rido && rido->IsContainerRIDo() && !static_cast<TDContainerRIDoBaseImp const&>(*rido).ContainedTD())
            return false;
    }
    return true;
}

bool TDIVIOMIdImp::FlatWritable(uint32_t version) const {
    int64_t const length = FlatPartLength(version);
    return WritesOlderLayout() || (length >= 0 && length <= kMaxFlatPartLength && RecordsDelimited());
}

uint8_t* TDIVIOMIdImp::MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const {
    // Tested before the block is made, so a refusal neither allocates nor touches the buffer.
    if (!FlatWritable(version))
        return nullptr;
    // Calls the root's version, not that of TDIOBaseRIDoImp, because the class is placed below, at
    // 2 or at 3 depending on the layout.
    uint8_t* const block = TDOMIdImp::MakeFlatTD(buffer, allocate, version);
    if (!block)
        return nullptr;
    if (WritesOlderLayout()) {
        IOClass().WriteFlat(block + kLengthAt);
        return block;
    }
    int64_t const length = FlatPartLength(version);
    uint32_t const n = IOClass().Length();
    // The narrowing casts lose nothing: FlatWritable has limited the length to 127, and the class
    // length and the count are smaller still, since each record takes at least 2 bytes.
    block[kLengthAt] = static_cast<uint8_t>(length);
    block[kClassAt] = static_cast<uint8_t>(n);
    std::memcpy(block + kClassAt + 1, IOClass().Text(), n);
    block[kClassAt + 1 + n] = static_cast<uint8_t>(m_subTypes.size());
    uint8_t* p = block + kClassAt + 2 + n;
    for (TDIVISubTypeImpPtr const& record : m_subTypes) {
        if (!record->MakeFlatTD(p, version)) {
            // Only a block allocated for this call is released; a caller's buffer stays with the
            // caller, partly written.
            if (allocate)
                DSDisposePtr(block);
            return nullptr;
        }
        p += record->GetFlatTDSize(version);
    }
    // The zero byte that rounds the part up to the size.
    uint8_t* const end = block + GetFlatTDSize(version);
    if (p < end)
        std::memset(p, 0, static_cast<size_t>(end - p));
    return block;
}

MgErr TDIVIOMIdImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const {
    // The base sets *size first and the rest is added to it. The 2 is the int16 record count that
    // FlattenRIDoPartsForSaving writes.
    if (MgErr err = TDIOBaseRIDoImp::GetFlatSizeForSaving(size, writer))
        return err;
    *size += 2;
    for (TDIVISubTypeImpPtr const& record : m_subTypes) {
        int32_t one = 0;
        if (MgErr err = record->GetFlatSizeForSaving(&one, writer))
            return err;
        *size += one;
    }
    return mgNoErr;
}

// Rotating by the position makes the hash depend on the order of the records, as IsSameAs does.
// Because the result is cached, every change to the list has to call InvalidateHash.
uint32_t TDIVIOMIdImp::GetHashValue() const {
    return CachedHash([this] {
        uint32_t h = BaseHash();
        uint32_t i = 0;
        for (TDIVISubTypeImpPtr const& record : m_subTypes)
            h = TDUtilityRotateLeft(h + record->GetHashValue(), ++i);
        return h;
    });
}

bool TDIVIOMIdImp::IsSameAs(TDOMIdImp const& other) const {
    if (&other == this)
        return true;
    TDIVIOMIdImp const* const o = AsIVI(&other);
    if (!o || !TDIOBaseRIDoImp::IsSameAs(other) || o->m_subTypes.size() != m_subTypes.size())
        return false;
    for (size_t i = 0; i < m_subTypes.size(); ++i) {
        if (!m_subTypes[i]->IsSameAs(*o->m_subTypes[i]))
            return false;
    }
    return true;
}

TDOMIdImpPtr TDIVIOMIdImp::CloneOrCheckOut() const {
    TDOMIdImpPtr copy = New(GetIOClass());
    auto* const ivi = static_cast<TDIVIOMIdImp*>(copy.get());
    for (TDIVISubTypeImpPtr const& record : m_subTypes) {
        // AddSubType makes the private copy itself, so the record is passed as it is. The null
        // test here covers a failed New.
        if (!ivi || ivi->AddSubType(record) != mgNoErr)
            return TDOMIdImpPtr();
    }
    return copy;
}

TDOMIdImpPtr TDIVIOMIdImp::CheckIn() const {
    return InternRIDo(*this, [this] {
        TDOMIdImpPtr copy = New(GetIOClass());
        auto* const ivi = static_cast<TDIVIOMIdImp*>(copy.get());
        for (TDIVISubTypeImpPtr const& record : m_subTypes) {
            // A record that cannot be checked in comes back null, which PutSubType refuses with
            // mgArgErr, and that ends the build.
            if (!ivi || ivi->AddSubType(record->CheckIn()) != mgNoErr)
                return TDOMIdImpPtr();
        }
        return copy;
    });
}

MgErr TDIVIOMIdImp::FlattenRIDoForSaving(TDDataWriter* writer) const {
    for (TDIVISubTypeImpPtr const& record : m_subTypes) {
        if (MgErr err = record->FlattenRIDoForSaving(writer))
            return err;
    }
    return mgNoErr;
}

MgErr TDIVIOMIdImp::FlattenRIDoPartsForSaving(TDDataWriter* writer) const {
    // Checked before anything is written, as a larger count would turn negative in the int16 and
    // read back as no records.
    if (m_subTypes.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max()))
        return mgArgErr;
    if (MgErr err = TDIOBaseRIDoImp::FlattenRIDoPartsForSaving(writer))
        return err;
    writer->WriteI16(static_cast<int16_t>(m_subTypes.size()));
    for (TDIVISubTypeImpPtr const& record : m_subTypes) {
        if (MgErr err = record->FlattenRIDoPartsForSaving(writer))
            return err;
    }
    // WriteI16 reports nothing at the call, so the writer's error is collected once at the end.
    return writer->GetError();
}

MgErr TDIVIOMIdImp::ConstructRIDo(TDDataReader* reader) {
    if (MgErr err = TDIOBaseRIDoImp::ConstructRIDo(reader))
        return err;
    // Reading replaces the list. If a later record fails, those read before it stay in the
    // identity.
    RemoveAllSubTypes();
    int32_t const count = reader->ReadI16();
    ReadNesting const nesting;
    // An identity without records nests nothing further, so it still reads beyond the limit.
    if (count > 0 && nesting.TooDeep())
        return mFullErr;
    for (int32_t i = 0; i < count; ++i) {
        TDIVISubTypeImpPtr const record(new (std::nothrow) TDIVISubTypeImp(0, TDOMIdImpPtr()));
        if (!record)
            return mFullErr;
        if (MgErr err = record->ConstructRIDo(reader))
            return err;
        if (MgErr err = AddSubType(record))
            return err;
    }
    return mgNoErr;
}

// A result of 0 does not mean equal: it is also the answer for null, for another kind and for
// identities that differ only in class.
int32_t TDIVIOMIdImp::CompareForSorting(TDOMIdImp const* other) const {
    TDIVIOMIdImp const* const o = AsIVI(other);
    if (!o)
        return 0;
    if (m_subTypes.size() != o->m_subTypes.size())
        return static_cast<int32_t>(m_subTypes.size()) - static_cast<int32_t>(o->m_subTypes.size());
    for (size_t i = 0; i < m_subTypes.size(); ++i) {
        if (int32_t const d = m_subTypes[i]->CompareForSorting(o->m_subTypes[i].get()))
            return d;
    }
    return 0;
}

int32_t TDIVIOMIdImp::RIDoCmpCore(TDOMIdImp const* other, int32_t) const {
    TDIVIOMIdImp const* const o = AsIVI(other);
    return o && IOClass().EqualNoCase(o->IOClass()) ? 0 : kRIDoCmpIncompatible;
}

TDOMIdImpPtr TDIVIOMIdKind::New(char const* ioClass) {
    return TDIVIOMIdImp::New(ioClass ? ioClass : TDIVIOMIdImp::kDefaultClass);
}

template <bool kWritable>
TDIVISubTypeHandle<kWritable> TDIVIOMIdLevel<kWritable>::GetSubType(uint32_t index) const {
    // Both a null handle and an index out of range end up as a null record here, so one fallback
    // serves both.
    TDIVISubTypeImpPtr record = IVI() ? IVI()->GetSubType(index) : TDIVISubTypeImpPtr();
    return TDIVISubTypeHandle<kWritable>(record ? record : ZeroRecord(kWritable));
}

// The member template is defined in this source file, so both variants are instantiated here for
// other files to link against.
template class TDIVIOMIdLevel<false>;
template class TDIVIOMIdLevel<true>;

namespace {

TDOMIdKindClass const kIVIClass{
    [](unsigned short const* flat, uint8_t const* end, ZBContext* context, uint32_t version) {
        return TDIVIOMIdImp::NewFromFlat(flat, end, context, version);
    },
    TDIVIOMIdImp::ForSaved};

}  // namespace

void RegisterTDIVIOMIdKind() {
    RegisterTDOMIdKind(TDIVIOMIdImp::kKind, &kIVIClass);
    AddTypeDictionaryPurge(PurgeIVISubTypeDictionary);
}
