/*
 * Maps the bytes of a flattened type record to a descriptor already built from it. LookUpFlatData
 * copies the record body into a per-thread key, replaces its descriptor indices by addresses and
 * searches; after a miss EnterFlatData stores the caller's descriptor under the key still lying in
 * the scratch buffer. Each entry is linked into two tables, by key and by descriptor address,
 * guarded by one mutex. Entries hold no count on their descriptor, so RemoveTDImp must drop them
 * before its address can be used again. The last functions purge the type dictionaries.
 */
#include "typedesc/core/descriptor/FlattenedTypeCache.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "manager/config/ConfigAccess.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/report/ThMutex.h"
#include "typedesc/core/descriptor/TDAttributes.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/core/descriptor/TDKindTable.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TDUnits.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDUtility";
// The key's length field and type word.
constexpr uint32_t kKeyHeader = 6;
// A thread keeps a scratch buffer up to this size for its next record; a larger one is freed by
// ~InterfaceFlatCache.
constexpr size_t kMaxKeptScratch = 4096;
constexpr uint8_t kTypedefCode = 0xF1;
// The first byte is the length of the name, 0x16 = 22, and must change with it.
unsigned char const kOptionsKey[] = "\x16projectInternalOptions";

// One allocation: the entry, then its key bytes.
struct CacheEntry {
    // A plain pointer that does not keep the descriptor alive; a hit must gain a count through
    // AssignIfHeld before using it.
    TDImp const* td;
    // The body bytes a hit skips in the reader. The key's length differs from it by the header and
    // by what converted indices add.
    uint32_t consumed;
    uint32_t length;
    CacheEntry* nextByKey;
    CacheEntry* nextByTD;

    uint8_t* Key() { return reinterpret_cast<uint8_t*>(this + 1); }
    uint8_t const* Key() const { return reinterpret_cast<uint8_t const*>(this + 1); }
    bool HasKey(uint8_t const* key, uint32_t keyLength) const {
        return length == keyLength && std::memcmp(Key(), key, keyLength) == 0;
    }

    // Null without memory.
    static CacheEntry* New(TDImp const* td, uint32_t consumed, uint8_t const* key, uint32_t length) {
        // The key bytes follow the entry directly, which is where Key() looks for them.
        void* const memory = ::operator new(sizeof(CacheEntry) + length, std::nothrow);
        if (!memory)
            return nullptr;
        auto* const entry = new (memory) CacheEntry{td, consumed, length, nullptr, nullptr};
        std::memcpy(entry->Key(), key, length);
        return entry;
    }
    static void Delete(CacheEntry* entry) { ::operator delete(entry); }
};
// Delete frees the block without running a destructor, so the entry may not gain a member that
// needs one.
static_assert(std::is_trivially_destructible_v<CacheEntry>);
static_assert(sizeof(CacheEntry) % alignof(CacheEntry) == 0);

// Trivially destructible, so that descriptors destroyed at exit still find
// it intact; guarded by CacheMutex().
struct CacheState {
    int32_t m_bCacheInit;
    int32_t m_options;
    int32_t m_count;
    uint32_t m_hits;
    CacheEntry* m_flatDataToTDPtr[FlattenedTypeCache::kNumBuckets];
    CacheEntry* m_TDPtrToFlatData[FlattenedTypeCache::kNumBuckets];
};
CacheState s_cache;

// The key of the record being read on this thread.
struct Scratch {
    // EnterFlatData takes bytes and length as the thread's last LookUpFlatData left them.
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    uint32_t length = 0;
};
thread_local Scratch t_scratch;

// Set, besides the tables' options, while the initialised cache is turned
// off, so that lookups then skip building keys.
std::atomic<bool> s_cacheOff{false};

ThMutex CacheMutex() {
    // Made on first use, so code that runs during static initialisation can already take the lock.
    static ThMutex const s_mutex = ThMutexCreateForProcess("FlattenedTypeCacheMutex");
    return s_mutex;
}

class CacheLock {
public:
    CacheLock() { ThMutexAcquire(CacheMutex()); }
    ~CacheLock() { ThMutexRelease(CacheMutex()); }
    CacheLock(CacheLock const&) = delete;
    CacheLock& operator=(CacheLock const&) = delete;
};

// The first user after start or a flush zeroes the tables and reads the options.
void InitLocked() {
    // The caller holds the cache lock.
    if (s_cache.m_bCacheInit)
        return;
    // This also clears the heads in m_TDPtrToFlatData, which Flush leaves pointing at freed
    // entries.
    std::memset(&s_cache, 0, sizeof s_cache);
    int32_t options = 0;
    // An option that cannot be read counts as 0, which leaves the cache on.
    if (CfgGetDefault(kCfgLong, kOptionsKey, &options) != mgNoErr)
        options = 0;
    s_cache.m_options = options;
    s_cache.m_bCacheInit = 1;
    s_cacheOff.store((options & FlattenedTypeCache::kNoCacheOption) != 0, std::memory_order_relaxed);
}

uint32_t TDBucket(TDImp const* td) {
    // Descriptors are aligned, so the two lowest address bits carry nothing that could spread them
    // over the buckets.
    return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(td) >> 2) % FlattenedTypeCache::kNumBuckets);
}

// Keys are made only from big-endian records.
int32_t KeyI16(uint8_t const* p) {
    // The bytes FF FE give 0xFFFE and so -2; ReadIndex relies on this sign to recognise a wide
    // index.
    return static_cast<int16_t>(static_cast<uint16_t>((p[0] << 8) | p[1]));
}

int32_t KeyI32(uint8_t const* p) {
    return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

constexpr uint32_t kHashRun = 8;

// The hash step over the 8 bytes at p, the first of which is byte base + 1 of the key.
template <uint32_t Base, uint32_t... I>
uint32_t HashRunOf(uint32_t h, uint8_t const* p, std::integer_sequence<uint32_t, I...>) {
    ((h = std::rotl(h + p[I], static_cast<int>((Base + I + 1) % 32))), ...);
    return h;
}

// Base is the run's offset within 32 bytes. With Base 0, bytes 01 02 take h from 0 to rotl(0 + 1,
// 1) = 2 and then to rotl(2 + 2, 2) = 16.
template <uint32_t Base>
uint32_t HashRun(uint32_t h, uint8_t const* p) {
    return HashRunOf<Base>(h, p, std::make_integer_sequence<uint32_t, kHashRun>{});
}

uint32_t BucketOfKey(uint8_t const* key, uint32_t length) {
    return FlattenedTypeCache::KeyBucket(FlattenedTypeCache::HashKey(key, length));
}

CacheEntry* FindKeyLocked(uint32_t bucket, uint8_t const* key, uint32_t length) {
    // Different keys can share a bucket, so the whole key is compared.
    for (CacheEntry* e = s_cache.m_flatDataToTDPtr[bucket]; e; e = e->nextByKey) {
        if (e->HasKey(key, length))
            return e;
    }
    return nullptr;
}

// Unlinks the entry from its key bucket; false when it is not there.
bool UnlinkByKey(CacheEntry* entry) {
    // Walking the links instead of the entries treats the head like any other position. The bucket
    // is computed again from the key bytes, so these must not change while the entry is linked.
    for (CacheEntry** link = &s_cache.m_flatDataToTDPtr[BucketOfKey(entry->Key(), entry->length)]; *link;
         link = &(*link)->nextByKey) {
        if (*link == entry) {
            *link = entry->nextByKey;
            return true;
        }
    }
    return false;
}

void FreeScratch(Scratch& scratch) {
    scratch.bytes.reset();
    scratch.size = 0;
    scratch.length = 0;
}

// Makes the scratch buffer hold at least n bytes, keeping the old one
// without memory; false then.
bool ReserveScratch(Scratch& scratch, size_t n) {
    if (scratch.size >= n)
        return true;
    // The old contents are not copied over, since a lookup writes its key anew after reserving.
    std::unique_ptr<uint8_t[]> fresh(new (std::nothrow) uint8_t[n]);
    if (!fresh)
        return false;
    scratch.bytes = std::move(fresh);
    scratch.size = n;
    return true;
}

using PrototypeTable = std::array<TDImpPtr, 256>;

PrototypeTable MakePrototypes() {
    // A slot stays null for a code without a kind or without a prototype; LookUpFlatData then
    // gives up on the record.
    PrototypeTable table;
    for (uint32_t code = 0; code < table.size(); ++code) {
        TDKindClass const* const kind = FindTDKind(static_cast<int32_t>(code));
        if (kind && kind->recordPrototype)
            table[code] = kind->recordPrototype(static_cast<uint8_t>(code));
    }
    return table;
}

PrototypeTable const& Prototypes() {
    static PrototypeTable const s_table = MakePrototypes();
    return s_table;
}

TDTypedefImp const& TypedefPrototype() {
    static TDTypedefImpPtr const s_typedef(new TDTypedefImp(0));
    return *s_typedef;
}

}  // namespace

// The position moves through the record body up to m_end, while m_tail starts there and moves on
// as ConvertIndex appends bytes. m_room is the size of the whole buffer.
FlatDataCacheHelper::FlatDataCacheHelper(uint8_t* key, uint32_t room, uint32_t position, uint32_t end,
                                         TDDataReader* reader)
    : m_key(key), m_room(room), m_position(position), m_end(end), m_tail(end), m_reader(reader) {}

void FlatDataCacheHelper::Advance(uint32_t n) {
    // Testing against what remains, before adding, keeps a large n from carrying the position past
    // the end.
    if (n > Remaining())
        Fail();
    else
        m_position += n;
}

int32_t FlatDataCacheHelper::ReadI16() {
    // The argument is the offset of the last byte needed, not a count: 1 for two bytes, 3 for
    // four.
    uint8_t const* const p = GetPtr(1) ? GetPtr() : nullptr;
    if (!p) {
        Fail();
        return 0;
    }
    m_position += 2;
    return KeyI16(p);
}

int32_t FlatDataCacheHelper::ReadI32() {
    uint8_t const* const p = GetPtr(3) ? GetPtr() : nullptr;
    if (!p) {
        Fail();
        return 0;
    }
    m_position += 4;
    return KeyI32(p);
}

// An index takes two bytes, or four when its top bit is set. The bytes 00 07 give 7; 80 01 00 05
// give (0x0001 << 16) | 0x0005 = 65541. With advance false the position stays on the index, so
// that the caller can overwrite it.
int32_t FlatDataCacheHelper::ReadIndex(bool zeroTail, uint32_t* width, bool advance) {
    uint8_t* const p = GetPtr(1) ? GetPtr() : nullptr;
    if (!p) {
        Fail();
        return 0;
    }
    int32_t const first = KeyI16(p);
    uint32_t n = 2;
    int32_t value = first;
    if (first < 0) {
        if (Remaining() < 4) {
            Fail();
            return 0;
        }
        n = 4;
        // KeyI16 extends the sign, so the mask is needed to keep a low half such as 0xFFFE from
        // setting the upper bits.
        auto const second = static_cast<uint32_t>(KeyI16(p + 2)) & 0xFFFFu;
        value = static_cast<int32_t>(((static_cast<uint32_t>(first) & 0x7FFFu) << 16) | second);
        if (zeroTail) {
            // ConvertIndex overwrites only the first two bytes. If these two kept the old index,
            // the same descriptor under another index would give another key.
            p[2] = 0;
            p[3] = 0;
        }
    }
    if (width)
        *width = n;
    if (advance)
        m_position += n;
    return value;
}

// An index has meaning only within its reader's table, so the key takes the address of the
// descriptor it names. The low 16 bits replace the index in place and the higher bytes go to the
// tail, which leaves the rest of the body where it was. Returns the number of bytes the key grew,
// 0 on failure.
int32_t FlatDataCacheHelper::ConvertIndex() {
    uint32_t width = 0;
    int32_t const index = ReadIndex(true, &width, false);
    if (m_failed)
        return 0;
    TDImpPtr const& td = m_reader->LookUpTDRef(index);
    if (!td || m_room - m_tail < kIndexGrowth) {
        Fail();
        return 0;
    }
    auto const address = reinterpret_cast<uintptr_t>(td.get());
    uint8_t* const p = m_key + m_position;
    // For the address 0x12345678 the bytes 56 78 go here, and the tail begins with 34 12.
    p[0] = static_cast<uint8_t>(address >> 8);
    p[1] = static_cast<uint8_t>(address);
    m_position += width;
    uint8_t high[kIndexGrowth];
    for (uint32_t i = 0; i < kIndexGrowth; ++i)
        high[i] = static_cast<uint8_t>(address >> (16 + 8 * i));
    std::memcpy(m_key + m_tail, high, kIndexGrowth);
    m_tail += kIndexGrowth;
    return static_cast<int32_t>(kIndexGrowth);
}

uint32_t FlattenedTypeCache::KeyBucket(uint32_t hash) {
    auto const value = static_cast<int32_t>(hash);
    // The bucket comes from the magnitude of the hash read as signed: 0xFFFFFFFF is -1 and gives 1
    // % kNumBuckets. Negating in unsigned arithmetic keeps 0x80000000 defined, where an int32_t
    // would overflow.
    uint32_t const magnitude = value < 0 ? 0u - hash : hash;
    return magnitude % kNumBuckets;
}

uint32_t FlattenedTypeCache::HashKey(uint8_t const* key, uint32_t length) {
    // The rotations repeat every 32 bytes, so each run of 8 bytes takes one
    // of four fixed sets.
    uint32_t h = 0;
    uint32_t i = 0;
    // i never exceeds length, so the subtraction cannot wrap.
    for (; length - i >= kHashRun; i += kHashRun) {
        switch (i % 32) {
            case 0: h = HashRun<0>(h, key + i); break;
            case 8: h = HashRun<8>(h, key + i); break;
            case 16: h = HashRun<16>(h, key + i); break;
            default: h = HashRun<24>(h, key + i); break;
        }
    }
    // Takes the up to 7 bytes left over. A key of 45 bytes has five runs, the fifth using the set
    // of case 0 again, and then bytes 40 to 44 here.
    for (; i < length; ++i)
        h = TDUtilityRotateLeft(h + key[i], i + 1);
    return h;
}

void FlattenedTypeCache::RemoveTDImp(TDImp const* td) {
    bool lost = false;
    {
        CacheLock const lock;
        // Besides saving work, this keeps the walk away from the stale heads that remain after a
        // flush.
        if (!s_cache.m_bCacheInit)
            return;
        // A descriptor built from records of more than one form has an entry for each.
        for (CacheEntry** link = &s_cache.m_TDPtrToFlatData[TDBucket(td)]; *link;) {
            CacheEntry* const entry = *link;
            if (entry->td != td) {
                link = &entry->nextByTD;
                continue;
            }
            *link = entry->nextByTD;
            // UnlinkByKey stands on the left so that it still runs once lost is true; otherwise a
            // freed entry would stay in the key table.
            lost = !UnlinkByKey(entry) || lost;
            CacheEntry::Delete(entry);
            --s_cache.m_count;
        }
    }
    if (lost)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "unexpected";
}

void FlattenedTypeCache::Flush() {
    {
        CacheLock const lock;
        if (s_cache.m_bCacheInit) {
            // Every entry is in both tables, so walking the key table alone frees them all.
            for (CacheEntry*& head : s_cache.m_flatDataToTDPtr) {
                while (CacheEntry* const entry = head) {
                    head = entry->nextByKey;
                    CacheEntry::Delete(entry);
                }
            }
            // With the flag down nobody follows the old heads of the other table until InitLocked
            // has zeroed them.
            s_cache.m_bCacheInit = 0;
            s_cache.m_count = 0;
            s_cacheOff.store(false, std::memory_order_relaxed);
        }
    }
    // The buffer is thread-local, so this frees the calling thread's only.
    FreeScratch(t_scratch);
}

int32_t FlattenedTypeCache::GetNumEntries() {
    CacheLock const lock;
    return s_cache.m_bCacheInit ? s_cache.m_count : 0;
}

uint32_t FlattenedTypeCache::GetNumHits() {
    CacheLock const lock;
    // Flush does not reset m_hits; the flag makes it read as 0 until InitLocked clears it.
    return s_cache.m_bCacheInit ? s_cache.m_hits : 0;
}

TDImp const* InterfaceFlatCache::GetTDImpForType(int16_t typeCode) {
    // Keeps the index within the 256 slots; the table goes on owning the prototype returned.
    if (typeCode < 0 || typeCode > 0xFF)
        return nullptr;
    return Prototypes()[static_cast<uint32_t>(typeCode)].get();
}

InterfaceFlatCache::~InterfaceFlatCache() {
    Scratch& scratch = t_scratch;
    if (scratch.size > kMaxKeptScratch)
        FreeScratch(scratch);
}

TDImpPtr InterfaceFlatCache::LookUpFlatData(TDDataReader* reader, int32_t size, int16_t typeWord, int16_t typeCode,
                                            int32_t sizeFieldBytes) {
    // After any early return below, EnterFlatData finds this false and does nothing.
    m_keyPrepared = false;
    if (!reader)
        return TDImpPtr();
    // The big-endian converter class is final: its type names it exactly.
    Endianizer const& endianizer = reader->GetEndianizer();
    // The key helpers read big-endian fields only, and the tables serve a single format version.
    if (reader->GetVersion() != FlattenedTypeCache::kCachedVersion || size == 0 ||
        typeid(endianizer) != typeid(BigEndianizer) || s_cacheOff.load(std::memory_order_relaxed))
        return TDImpPtr();
    // The body is what follows the size field and the type word: size 20 with a 4-byte size field
    // leaves 20 - 4 - 2 = 14. The 64-bit sum lets a bad size come out negative instead of
    // wrapping.
    int64_t const body = static_cast<int64_t>(size) - sizeFieldBytes - 2;
    if (body < 0)
        return TDImpPtr();
    auto const bodyBytes = static_cast<uint32_t>(body);
    uint8_t const* const bytes = bodyBytes ? reader->PeekBytes(bodyBytes) : nullptr;
    if (bodyBytes && !bytes)
        return TDImpPtr();

    // The key is this thread's own until the tables are searched.
    Scratch& scratch = t_scratch;
    // Every index is at least 2 bytes and grows the key by kIndexGrowth.
    uint64_t const room = kKeyHeader + uint64_t{bodyBytes} + uint64_t{bodyBytes} / 2 * FlatDataCacheHelper::kIndexGrowth;
    // A body of 10 bytes has at most 5 indices, so room is 6 + 10 + 5 * kIndexGrowth. It is
    // computed in 64 bits and checked before being narrowed for the helper.
    if (room > UINT32_MAX || !ReserveScratch(scratch, static_cast<size_t>(room)))
        return TDImpPtr();
    uint8_t* const key = scratch.bytes.get();
    if (bodyBytes)
        std::memcpy(key + kKeyHeader, bytes, bodyBytes);
    // EnterFlatData measures from here how many bytes building the descriptor took.
    m_startPosition = reader->GetPosition();

    FlatDataCacheHelper helper(key, static_cast<uint32_t>(room), kKeyHeader, kKeyHeader + bodyBytes, reader);
    int16_t code = typeCode;
    // A typedef record wraps another type. Its prototype converts the typedef's own part, one
    // value of two or four bytes is passed over, and the low byte of the next word selects the
    // prototype for the rest. Each step starts where the one before stopped, so their order is
    // fixed.
    if ((code & 0xFF) == kTypedefCode) {
        TypedefPrototype().ConvertTDIndicesToTDImpPtrs(&helper);
        helper.ReadIndex(false, nullptr, true);
        code = static_cast<int16_t>(helper.ReadI16() & 0xFF);
    }
    TDImp const* const prototype = helper.Failed() ? nullptr : GetTDImpForType(code);
    if (!prototype)
        return TDImpPtr();
    prototype->ConvertTDIndicesToTDImpPtrs(&helper);
    if (helper.Failed())
        return TDImpPtr();
    uint32_t const length = helper.KeyLength();
    // The header is written last because the length is known only after the indices have grown the
    // key. Native byte order will do, as keys are compared only within this process.
    std::memcpy(key, &length, sizeof length);
    auto const word = static_cast<uint16_t>(typeWord);
    std::memcpy(key + 4, &word, sizeof word);
    scratch.length = length;
    // Hashing before the lock is taken keeps the time under it short.
    uint32_t const bucket = BucketOfKey(key, length);

    TDImpPtr found;
    uint32_t consumed = 0;
    {
        CacheLock const lock;
        InitLocked();
        // Checked again under the lock, because s_cacheOff is false between a flush and the next
        // InitLocked.
        if (s_cache.m_options & FlattenedTypeCache::kNoCacheOption)
            return TDImpPtr();
        // From here on, a return without a descriptor leaves the key ready for EnterFlatData.
        m_keyPrepared = true;
        m_body = bodyBytes;
        m_bucket = bucket;
        CacheEntry const* const entry = FindKeyLocked(bucket, key, length);
        if (!entry)
            return TDImpPtr();
        // A descriptor whose last holder let go waits for this lock to drop its entry.
        if (!found.AssignIfHeld(const_cast<TDImp*>(entry->td)))
            return TDImpPtr();
        ++s_cache.m_hits;
        consumed = entry->consumed;
    }
    // Equal keys should come from bodies of equal size. A difference is only reported, after the
    // lock is released, and the reader still moves by the entry's count.
    if (consumed != bodyBytes)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "Unexpected: " << static_cast<int32_t>(consumed) << ", " << static_cast<int32_t>(bodyBytes)
            << ", tc: " << static_cast<int32_t>(typeWord) << ", " << static_cast<int32_t>(code);
    if (consumed)
        reader->Skip(consumed);
    return found;
}

void InterfaceFlatCache::EnterFlatData(TDDataReader* reader, TDImp const* td) {
    if (!m_keyPrepared || !reader || !td)
        return;
    // One lookup allows at most one entry.
    m_keyPrepared = false;
    // A record that did not take the bytes its size gives has bytes outside
    // the key: not cached.
    if (reader->GetPosition() - m_startPosition != m_body)
        return;
    Scratch const& scratch = t_scratch;
    // Allocates and copies before taking the lock; without memory the record just stays uncached.
    CacheEntry* const entry = CacheEntry::New(td, m_body, scratch.bytes.get(), scratch.length);
    if (!entry)
        return;
    CacheLock const lock;
    // A flush may have come since the lookup, so the tables may need setting up again.
    InitLocked();
    if (FindKeyLocked(m_bucket, entry->Key(), entry->length)) {
        CacheEntry::Delete(entry);  // entered by another thread meanwhile
        return;
    }
    // The entry goes to the head of both chains, so that RemoveTDImp can find it by address and a
    // lookup by key.
    entry->nextByKey = s_cache.m_flatDataToTDPtr[m_bucket];
    s_cache.m_flatDataToTDPtr[m_bucket] = entry;
    uint32_t const tdBucket = TDBucket(td);
    entry->nextByTD = s_cache.m_TDPtrToFlatData[tdBucket];
    s_cache.m_TDPtrToFlatData[tdBucket] = entry;
    ++s_cache.m_count;
}

namespace {

std::array<std::atomic<size_t (*)()>, 8> s_familyPurges{};

}  // namespace

void AddTypeDictionaryPurge(size_t (*purge)()) {
    for (auto& slot : s_familyPurges) {
        size_t (*expected)() = nullptr;
        // Takes the first empty slot. A failed exchange puts the slot's value into expected, so a
        // function registered before is recognised and not entered twice.
        if (slot.compare_exchange_strong(expected, purge) || expected == purge)
            return;
    }
}

size_t GarbageCollectTypeDictionaries() {
    {
        // The scope releases the cache lock before the purges, so it is not held here while
        // descriptors are destroyed.
        CacheLock const lock;
        InitLocked();
    }
    // Descriptors go before the attributes: deleting one can release the last outside hold on a
    // name or typedef, which the later purges can then remove in the same pass.
    size_t deleted = gTDDictionary.Purge();
    for (auto const& slot : s_familyPurges) {
        if (size_t (*const purge)() = slot.load())
            deleted += purge();
    }
    deleted += gNameDictionary.Purge();
    deleted += gTypedefDictionary.Purge();
    deleted += gEnumDictionary.Purge();
    deleted += gUnitsDictionary.Purge();
    return deleted;
}

void CollectUnheldTypes() {
    // One pass may not be enough. An element descriptor reached before the array that holds it
    // still has count 2, one from the dictionary and one from the array, and goes only in the next
    // pass.
    while (GarbageCollectTypeDictionaries() != 0) {
    }
}
