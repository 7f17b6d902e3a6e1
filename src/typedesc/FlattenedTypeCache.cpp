#include "typedesc/FlattenedTypeCache.h"

#include <array>
#include <cstring>
#include <mutex>
#include <new>

#include "manager/ByteOrder.h"
#include "manager/DebugStream.h"
#include "manager/ThMutex.h"
#include "manager/config.h"
#include "typedesc/TDAttributes.h"
#include "typedesc/TDDataReader.h"
#include "typedesc/TDEnum.h"
#include "typedesc/TDFactory.h"
#include "typedesc/TDTypedef.h"
#include "typedesc/TDUnits.h"
#include "typedesc/TDUtility.h"
#include "typedesc/TypeManagerObjects.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDUtility";
// The key's length field and type word.
constexpr uint32_t kKeyHeader = 6;
constexpr size_t kMaxKeptScratch = 4096;
constexpr uint8_t kTypedefCode = 0xF1;
unsigned char const kOptionsKey[] = "\x16projectInternalOptions";

struct CacheEntry {
    TDImp const* td = nullptr;
    uint32_t consumed = 0;
    CacheEntry* nextByKey = nullptr;
    CacheEntry* nextByTD = nullptr;
    std::vector<uint8_t> key;
};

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
thread_local std::vector<uint8_t> t_scratch;

ThMutex CacheMutex() {
    static ThMutex const s_mutex = [] {
        ThMutex m = nullptr;
        ThMutexCreate(&m, "FlattenedTypeCacheMutex");
        return m;
    }();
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
    if (s_cache.m_bCacheInit)
        return;
    std::memset(&s_cache, 0, sizeof s_cache);
    int32_t options = 0;
    if (CfgGetDefault(kCfgLong, kOptionsKey, &options) != mgNoErr)
        options = 0;
    s_cache.m_options = options;
    s_cache.m_bCacheInit = 1;
}

uint32_t TDBucket(TDImp const* td) {
    return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(td) >> 2) % FlattenedTypeCache::kNumBuckets);
}

uint32_t BucketOfKey(std::vector<uint8_t> const& key) {
    return FlattenedTypeCache::KeyBucket(
        FlattenedTypeCache::HashKey(key.data(), static_cast<uint32_t>(key.size())));
}

CacheEntry* FindKeyLocked(uint32_t bucket, std::vector<uint8_t> const& key) {
    for (CacheEntry* e = s_cache.m_flatDataToTDPtr[bucket]; e; e = e->nextByKey) {
        if (e->key == key)
            return e;
    }
    return nullptr;
}

// Unlinks the entry from its key bucket; false when it is not there.
bool UnlinkByKey(CacheEntry* entry) {
    for (CacheEntry** link = &s_cache.m_flatDataToTDPtr[BucketOfKey(entry->key)]; *link; link = &(*link)->nextByKey) {
        if (*link == entry) {
            *link = entry->nextByKey;
            return true;
        }
    }
    return false;
}

void TrimScratch() {
    if (t_scratch.capacity() > kMaxKeptScratch)
        std::vector<uint8_t>().swap(t_scratch);
}

// Makes the scratch buffer hold at least n bytes; false without memory.
bool ReserveScratch(size_t n) {
    if (t_scratch.capacity() >= n)
        return true;
    try {
        std::vector<uint8_t> fresh;
        fresh.reserve(n);
        t_scratch.swap(fresh);
    } catch (std::bad_alloc const&) {
        return false;
    }
    return true;
}

bool HasPrototype(uint8_t code) {
    switch (code) {
        case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
        case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E:
        case 0x15: case 0x16: case 0x17:
        case 0x21: case 0x30: case 0x32: case 0x40: case 0x50: case 0x53: case 0xF0:
        case 0x33: case 0x3F: case 0x4F: case 0x60: case 0x62: case 0x63: case 0x64: case 0x83:
            return true;
        default:
            return false;
    }
}

using PrototypeTable = std::array<TDImpPtr, 256>;

PrototypeTable const& Prototypes() {
    static PrototypeTable s_table;
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        for (uint32_t code = 0; code < s_table.size(); ++code) {
            if (HasPrototype(static_cast<uint8_t>(code))) {
                // 0x15 to 0x17 are 0x05 to 0x07 with an enumeration, whose
                // saved parts hold no indices.
                uint8_t const plain = code >= 0x15 && code <= 0x17 ? static_cast<uint8_t>(code - 0x10)
                                                                   : static_cast<uint8_t>(code);
                s_table[code] = NewTDForSavedCode(plain);
            }
        }
    });
    return s_table;
}

TDTypedefImp const& TypedefPrototype() {
    static TDTypedefImpPtr const s_typedef(new TDTypedefImp(0));
    return *s_typedef;
}

}  // namespace

uint8_t* FlatDataCacheHelper::GetPtr(uint32_t n) {
    if (m_failed || n >= Remaining())
        return nullptr;
    return m_key->data() + m_position + n;
}

void FlatDataCacheHelper::Advance(uint32_t n) {
    if (n > Remaining())
        Fail();
    else
        m_position += n;
}

int32_t FlatDataCacheHelper::ReadI16() {
    uint8_t const* const p = GetPtr(1) ? GetPtr() : nullptr;
    if (!p) {
        Fail();
        return 0;
    }
    int32_t const value = m_reader->GetEndianizer().ReadAWord(p);
    Advance(2);
    return value;
}

int32_t FlatDataCacheHelper::ReadI32() {
    uint8_t const* const p = GetPtr(3) ? GetPtr() : nullptr;
    if (!p) {
        Fail();
        return 0;
    }
    int32_t const value = m_reader->GetEndianizer().ReadALong(p);
    Advance(4);
    return value;
}

int32_t FlatDataCacheHelper::ReadIndex(bool zeroTail, uint32_t* width, bool advance) {
    uint8_t* const p = GetPtr(1) ? GetPtr() : nullptr;
    if (!p) {
        Fail();
        return 0;
    }
    Endianizer const& order = m_reader->GetEndianizer();
    int32_t const first = order.ReadAWord(p);
    uint32_t n = 2;
    int32_t value = first;
    if (first < 0) {
        if (!GetPtr(3)) {
            Fail();
            return 0;
        }
        n = 4;
        auto const second = static_cast<uint32_t>(order.ReadAWord(p + 2)) & 0xFFFFu;
        value = static_cast<int32_t>(((static_cast<uint32_t>(first) & 0x7FFFu) << 16) | second);
        if (zeroTail) {
            p[2] = 0;
            p[3] = 0;
        }
    }
    if (width)
        *width = n;
    if (advance)
        Advance(n);
    return value;
}

int32_t FlatDataCacheHelper::ConvertIndex() {
    uint32_t width = 0;
    int32_t const index = ReadIndex(true, &width, false);
    if (m_failed)
        return 0;
    TDImpPtr const& td = m_reader->LookUpTDRef(index);
    if (!td) {
        Fail();
        return 0;
    }
    auto const address = reinterpret_cast<uintptr_t>(td.get());
    uint8_t* const p = GetPtr();
    p[0] = static_cast<uint8_t>(address >> 8);
    p[1] = static_cast<uint8_t>(address);
    Advance(width);
    try {
        for (uint32_t i = 0; i < kIndexGrowth; ++i)
            m_key->push_back(static_cast<uint8_t>(address >> (16 + 8 * i)));
    } catch (std::bad_alloc const&) {
        Fail();
        return 0;
    }
    return static_cast<int32_t>(kIndexGrowth);
}

uint32_t FlattenedTypeCache::KeyBucket(uint32_t hash) {
    auto const value = static_cast<int32_t>(hash);
    uint32_t const magnitude = value < 0 ? 0u - hash : hash;
    return magnitude % kNumBuckets;
}

uint32_t FlattenedTypeCache::HashKey(uint8_t const* key, uint32_t length) {
    uint32_t h = 0;
    for (uint32_t i = 0; i < length; ++i)
        h = TDUtilityRotateLeft(h + key[i], i + 1);
    return h;
}

void FlattenedTypeCache::RemoveTDImp(TDImp const* td) {
    bool lost = false;
    {
        CacheLock const lock;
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
            lost = !UnlinkByKey(entry) || lost;
            delete entry;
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
            for (CacheEntry*& head : s_cache.m_flatDataToTDPtr) {
                while (CacheEntry* const entry = head) {
                    head = entry->nextByKey;
                    delete entry;
                }
            }
            s_cache.m_bCacheInit = 0;
            s_cache.m_count = 0;
        }
    }
    std::vector<uint8_t>().swap(t_scratch);
}

int32_t FlattenedTypeCache::GetNumEntries() {
    CacheLock const lock;
    return s_cache.m_bCacheInit ? s_cache.m_count : 0;
}

uint32_t FlattenedTypeCache::GetNumHits() {
    CacheLock const lock;
    return s_cache.m_bCacheInit ? s_cache.m_hits : 0;
}

TDImp const* InterfaceFlatCache::GetTDImpForType(int16_t typeCode) {
    if (typeCode < 0 || typeCode > 0xFF)
        return nullptr;
    return Prototypes()[static_cast<uint32_t>(typeCode)].get();
}

InterfaceFlatCache::~InterfaceFlatCache() {
    TrimScratch();
}

TDImpPtr InterfaceFlatCache::LookUpFlatData(TDDataReader* reader, int32_t size, int16_t typeWord, int16_t typeCode,
                                            int32_t sizeFieldBytes) {
    m_keyPrepared = false;
    if (!reader || reader->GetVersion() != FlattenedTypeCache::kCachedVersion || size == 0 ||
        !dynamic_cast<BigEndianizer const*>(&reader->GetEndianizer()))
        return TDImpPtr();
    int64_t const body = static_cast<int64_t>(size) - sizeFieldBytes - 2;
    if (body < 0)
        return TDImpPtr();
    auto const bodyBytes = static_cast<uint32_t>(body);
    uint8_t const* const bytes = bodyBytes ? reader->PeekBytes(bodyBytes) : nullptr;
    if (bodyBytes && !bytes)
        return TDImpPtr();

    bool mismatch = false;
    uint32_t consumed = 0;
    int16_t code = typeCode;
    TDImpPtr found;
    {
        CacheLock const lock;
        InitLocked();
        if (s_cache.m_options & FlattenedTypeCache::kNoCacheOption)
            return TDImpPtr();
        // Every index is at least 2 bytes and grows the key by kIndexGrowth.
        size_t const room = kKeyHeader + size_t{bodyBytes} + size_t{bodyBytes} / 2 * FlatDataCacheHelper::kIndexGrowth;
        if (!ReserveScratch(room))
            return TDImpPtr();
        std::vector<uint8_t>& key = t_scratch;
        key.resize(kKeyHeader + bodyBytes);
        if (bodyBytes)
            std::memcpy(key.data() + kKeyHeader, bytes, bodyBytes);
        m_startPosition = reader->GetPosition();

        FlatDataCacheHelper helper(&key, kKeyHeader, kKeyHeader + bodyBytes, reader);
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
        auto const length = static_cast<uint32_t>(key.size());
        std::memcpy(key.data(), &length, sizeof length);
        auto const word = static_cast<uint16_t>(typeWord);
        std::memcpy(key.data() + 4, &word, sizeof word);
        m_keyPrepared = true;
        m_body = bodyBytes;
        m_bucket = BucketOfKey(key);

        CacheEntry const* const entry = FindKeyLocked(m_bucket, key);
        if (!entry)
            return TDImpPtr();
        // A descriptor whose last holder let go waits for this lock to drop its entry.
        if (!found.AssignIfHeld(const_cast<TDImp*>(entry->td)))
            return TDImpPtr();
        ++s_cache.m_hits;
        consumed = entry->consumed;
        mismatch = consumed != bodyBytes;
    }
    if (mismatch)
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
    m_keyPrepared = false;
    // A record that did not take the bytes its size gives has bytes outside
    // the key: not cached.
    if (reader->GetPosition() - m_startPosition != m_body)
        return;
    CacheLock const lock;
    InitLocked();
    if (FindKeyLocked(m_bucket, t_scratch))
        return;  // entered by another thread meanwhile
    auto* const entry = new (std::nothrow) CacheEntry;
    if (!entry)
        return;
    try {
        entry->key = t_scratch;
    } catch (std::bad_alloc const&) {
        delete entry;
        return;
    }
    entry->td = td;
    entry->consumed = m_body;
    entry->nextByKey = s_cache.m_flatDataToTDPtr[m_bucket];
    s_cache.m_flatDataToTDPtr[m_bucket] = entry;
    uint32_t const tdBucket = TDBucket(td);
    entry->nextByTD = s_cache.m_TDPtrToFlatData[tdBucket];
    s_cache.m_TDPtrToFlatData[tdBucket] = entry;
    ++s_cache.m_count;
}

void GarbageCollectTypeDictionaries() {
    {
        CacheLock const lock;
        InitLocked();
    }
    gTDDictionary.Purge();
    gNameDictionary.Purge();
    gTypedefDictionary.Purge();
    gEnumDictionary.Purge();
    gUnitsDictionary.Purge();
}
