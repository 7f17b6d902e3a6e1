// The flat-type cache: the bytes of a saved descriptor record, with the
// record indices in it replaced by the addresses of the descriptors they
// name, map to the interned descriptor built from such a record before, so
// that the saved-form factory builds a repeated record only once.
//
// Two chained tables of 1511 buckets, one by key and one by descriptor, hold
// one entry per key; an entry holds no reference on its descriptor, whose
// destructor drops the entry. A key names only descriptors that its entry's
// descriptor holds, so every address in a key is that of a live one. Keys
// are built in a per-thread scratch buffer without the lock; one ThMutex
// guards the tables, and a lookup takes a descriptor only while it is still
// held (its destructor waits for the lock to drop the entry), so that no
// lookup hands out a descriptor being destroyed.
// Only readers of version 0x08208002 in big-endian order use the cache, and
// none while bit 0x02000000 of "projectInternalOptions" is set (read when
// the cache is first used after start or a flush).
#pragma once

#include <cstddef>
#include <cstdint>

#include "typedesc/core/descriptor/TD.h"

class TDDataReader;

// The cursor over the body of a key that the kinds' ConvertTDIndicesToTDImpPtrs
// walks; every read is bounded by the body, and one that is not makes the
// key unusable (Failed). The key grows at its tail, within the room given.
// Its values are big-endian: only big-endian records are keyed.
class FlatDataCacheHelper {
public:
    static constexpr uint32_t kIndexGrowth = sizeof(uintptr_t) - 2;

    // The body is key[position, end); the key may grow up to room bytes.
    FlatDataCacheHelper(uint8_t* key, uint32_t room, uint32_t position, uint32_t end, TDDataReader* reader);

    // The address of position + n within the body, or null.
    uint8_t* GetPtr(uint32_t n = 0) {
        return !m_failed && n < Remaining() ? m_key + m_position + n : nullptr;
    }
    // Body bytes from the position on.
    uint32_t Remaining() const { return m_end - m_position; }
    void Advance(uint32_t n);
    int32_t ReadI16();
    int32_t ReadI32();
    // The index at the position in index width (2 or 4 bytes, in *width when
    // given); with zeroTail the last two bytes of a 4-byte index are zeroed,
    // with advance the position moves past it.
    int32_t ReadIndex(bool zeroTail, uint32_t* width, bool advance);
    // Replaces the index at the position by the address of the descriptor it
    // names: the low 16 bits over its first two bytes (the rest of a 4-byte
    // index zeroed), the higher bits appended to the key; moves past it. The
    // bytes appended (kIndexGrowth), or 0 when it names no record.
    int32_t ConvertIndex();
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    // The key's length so far: header, body and appended bytes.
    uint32_t KeyLength() const { return m_tail; }

private:
    uint8_t* m_key;
    uint32_t m_room;
    uint32_t m_position;
    uint32_t m_end;
    uint32_t m_tail;
    TDDataReader* m_reader;
    bool m_failed = false;
};

class FlattenedTypeCache {
public:
    static constexpr uint32_t kNumBuckets = 1511;
    static constexpr uint32_t kCachedVersion = 0x08208002;
    static constexpr int32_t kNoCacheOption = 0x02000000;

    // The bucket of a key hash: |h| of h as a signed value, mod 1511.
    static uint32_t KeyBucket(uint32_t hash);
    // h = rotl32(h + byte, i mod 32) over the bytes, i counting from 1.
    static uint32_t HashKey(uint8_t const* key, uint32_t length);
    // Drops the entry of a descriptor that is going away.
    static void RemoveTDImp(TDImp const* td);
    // Frees every entry and the calling thread's scratch buffer; the next use
    // initialises the cache again.
    static void Flush();
    // The number of entries, and of lookups answered since the cache was
    // last initialised.
    static int32_t GetNumEntries();
    static uint32_t GetNumHits();
};

// The lookup and entering of one saved record, on the factory's stack.
class InterfaceFlatCache {
public:
    InterfaceFlatCache() = default;
    InterfaceFlatCache(InterfaceFlatCache const&) = delete;
    InterfaceFlatCache& operator=(InterfaceFlatCache const&) = delete;
    // Keeps the scratch buffer at most 4096 bytes.
    ~InterfaceFlatCache();

    // The interned descriptor of the record at the reader's position (just
    // after its type word), the reader moved past the record; or null, and
    // when a key was prepared the caller enters the record once built. size
    // is the record's size field, sizeFieldBytes its width.
    TDImpPtr LookUpFlatData(TDDataReader* reader, int32_t size, int16_t typeWord, int16_t typeCode,
                            int32_t sizeFieldBytes);
    // Stores the prepared key with the descriptor built from the record,
    // which the reader has just read: only when the record took the bytes its
    // size field gives.
    void EnterFlatData(TDDataReader* reader, TDImp const* td);
    bool IsKeyPrepared() const { return m_keyPrepared; }

    // The descriptor whose ConvertTDIndicesToTDImpPtrs rewrites records of the
    // code; null for codes that are never cached.
    static TDImp const* GetTDImpForType(int16_t typeCode);

private:
    uint32_t m_startPosition = 0;
    uint32_t m_body = 0;
    uint32_t m_bucket = 0;
    bool m_keyPrepared = false;
};

// Purges the type dictionaries, descriptors first, with the cache dropping
// the entries of the descriptors that go away; then the dictionaries of the
// families' own objects (identities), then the attributes'. The number of
// objects deleted.
size_t GarbageCollectTypeDictionaries();
// Purges until a pass deletes nothing, so that the parts of the objects a
// pass deletes go as well: afterwards the dictionaries hold only what is
// held elsewhere.
void CollectUnheldTypes();
// Enters the purge of a family's dictionary in that collection (it answers
// the number it deleted); a purge entered before is not entered again. At
// most 8 are kept.
void AddTypeDictionaryPurge(size_t (*purge)());
