/*
 * Keeps one shared instance for each distinct set of names, context and path, in a hash table
 * guarded by one mutex. FindOrCreate looks in the bucket chosen by the last segment and returns a
 * match or a new instance, with a reference counted for the caller. Each such reference is given
 * back through Release, and the last one takes the entry out of its bucket and deletes the
 * instance. The joined name and the hash are derived from the names during construction, and
 * removal relies on that hash to find the bucket again.
 */
#include "vi/LinkIdentityInstance.h"

#include <cstring>
#include <mutex>

#include "manager/format/ZBExcept.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/GenericList.h"
#include "vi/LinkNameSegments.h"

static const char _rcsid_[] = "";

namespace {

char const kFile[] = "linker/LinkIdentity";

using Instance = LinkIdentity::LIInstance;

// A bucket entry keeps what most look-ups reject on beside the instance, so
// that a walk reads the bucket and only the candidates.
struct Entry {
    // Not a counted reference: the table alone does not keep an instance alive.
    Instance* instance;
    ZBContext const* context;
    // The full hash, not the bucket index, so different names that share a bucket are mostly
    // rejected without touching the instance.
    uint32_t elfHash;
};
using Bucket = GenericList<Entry>;

// The buckets and the lock that serialises finding, inserting and removing
// instances (their counts are atomic besides).
struct InstanceTable {
    std::mutex lock;
    Bucket buckets[LinkIdentity::kHashBuckets];
};

// The table is built on first use, so identities made by static initialisers in other source files
// find it ready.
InstanceTable& Table() {
    static InstanceTable s_table;
    return s_table;
}

// Upper case of ASCII letters, whatever the locale, so that the bucket of a
// name never changes.
constexpr uint32_t Upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? uint32_t(c - 'a' + 'A') : c;
}

}  // namespace

template <>
char const* const GenericList<Entry>::s_reportFile = kFile;

// Hashes ignoring ASCII case, with 0 for a null or empty segment. "Ab" gives 65, then 65 * 16 + 66
// = 1106, and bucket 1106 % 751 = 355; "AB" lands there too, though Matches keeps the two apart.
uint32_t LinkIdentity::LIInstance::ElfHash(ConstPStr segment) {
    uint32_t h = 0;
    for (int32_t i = 1; segment && i <= segment[0]; ++i) {
        h = (h << 4) + Upper(segment[i]);
        // The top four bits are folded into bits 4 to 7 and cleared, so the value stays below 2^28
        // and the next shift loses no bits.
        if (uint32_t const top = h & 0xF0000000u)
            h = (h ^ (top >> 24)) & 0x0FFFFFFFu;
    }
    return h;
}

int32_t LinkIdentity::LIInstance::HashOf(ConstPStr segment) {
    return int32_t(ElfHash(segment) % uint32_t(kHashBuckets));
}

LinkIdentity::LIInstance::LIInstance(CPStrList const& names, Path_t** path, ZBContext* context)
    : m_context(context) {
    if (MgErr const err = m_names.CopyFrom(names))
        throw ZBExcept(err, nullptr, kFile, __LINE__);
    if (path) {
        // FPathToPath replaces the path in the variable with a copy. After a failure the member is
        // cleared, because it may still name the caller's path.
        m_path = path;
        if (MgErr const err = FPathToPath(&m_path)) {
            m_path = nullptr;
            throw ZBExcept(err, "Failed FPathToPath", kFile, __LINE__);
        }
    }
    // A constructor that throws does not run its destructor, so the copied path must be released
    // here. The joined name needs no such care, as the call below throws only while it is null.
    try {
        UpdateAlternateStrings();
    } catch (...) {
        FDestroyPath(&m_path);
        throw;
    }
}

LinkIdentity::LIInstance::~LIInstance() {
    DSDisposePtr(m_qualifiedName);
    FDestroyPath(&m_path);
}

void LinkIdentity::LIInstance::UpdateAlternateStrings() {
    int32_t const count = m_names.Count();
    // Must come from the same segment and hash as the bucket in FindOrCreate, since Release looks
    // for the entry in this bucket.
    m_hash = HashOf(count > 0 ? m_names.Get(count - 1) : nullptr);
    DSDisposePtr(m_qualifiedName);
    m_qualifiedName = nullptr;
    uint64_t length = 0;
    ForEachSegment(m_names, [&](ConstPStr s) { length += s[0] + 1u; });
    // One separator fewer than segments. With no segments nothing is subtracted, as the unsigned
    // length would wrap round. "Lib" and "Main.vi" give 4 + 8 - 1 = 11, and a block of 16 bytes: 4
    // for the count, 11 of text and a closing NUL.
    length -= count > 0 ? 1 : 0;
    if (length + 5 <= uint64_t(INT32_MAX))
        m_qualifiedName = DSNewPClr(uint32_t(length + 5));
    if (!m_qualifiedName)
        throw ZBExcept(mFullErr, "Failed UpdateAlternateStrings", kFile, __LINE__);
    auto const n = int32_t(length);
    std::memcpy(m_qualifiedName, &n, sizeof n);
    unsigned char* const text = m_qualifiedName + sizeof n;
    unsigned char* at = text;
    bool first = true;
    ForEachSegment(m_names, [&](ConstPStr s) {
        if (!first)
            *at++ = ':';
        first = false;
        std::memcpy(at, s + 1, s[0]);
        at += s[0];
    });
    // The end of the text is kept, not its start. For 300 characters the copy starts at offset 46,
    // the length byte is 254 and the NUL goes to index 255.
    uint32_t const kept = n > 254 ? 254 : uint32_t(n);
    m_qualifiedPName[0] = static_cast<unsigned char>(kept);
    std::memcpy(m_qualifiedPName + 1, text + (uint32_t(n) - kept), kept);
    m_qualifiedPName[kept + 1] = 0;
}

// Names are compared exactly. The context is left to the caller, which has it in the bucket entry.
bool LinkIdentity::LIInstance::Matches(CPStrList const& names, Path_t** path) const {
    return m_names == names && FPathCmp(m_path, path) == 0;
}

LinkIdentity::LIInstance* LinkIdentity::LIInstance::FindOrCreate(CPStrList const& names, Path_t** path,
                                                                 ZBContext* context) {
    int32_t const count = names.Count();
    uint32_t const elfHash = ElfHash(count > 0 ? names.Get(count - 1) : nullptr);
    InstanceTable& table = Table();
    // Held from the look-up to the insertion, so two threads asking for the same identity cannot
    // both create it. The mutex is not recursive: nothing called below may enter the table again.
    std::lock_guard<std::mutex> const guard(table.lock);
    Bucket& bucket = table.buckets[elfHash % uint32_t(kHashBuckets)];
    for (int32_t i = 0, n = bucket.Size(); i < n; ++i) {
        Entry const& e = bucket[i];
        if (e.context == context && e.elfHash == elfHash && e.instance->Matches(names, path)) {
            e.instance->AddRef();
            return e.instance;
        }
    }
    auto* const made = new LIInstance(names, path, context);
    // A nonzero result means that the entry was not stored; the new instance is then unknown to
    // the table and can be deleted directly.
    if (bucket.Insert(Entry{made, context, elfHash}, Bucket::kEnd)) {
        delete made;
        throw ZBExcept(mFullErr, nullptr, kFile, __LINE__);
    }
    made->AddRef();
    return made;
}

void LinkIdentity::LIInstance::AddRef() {
    if (m_refCount.fetch_add(1, std::memory_order_relaxed) + 1 == 0)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "LinkIdentity(" << QualifiedName() << ") ref count wrapped";
}

void LinkIdentity::LIInstance::Release() {
    // Any but the last reference goes without the lock; the last one goes
    // under it, so that FindOrCreate never hands out an instance being freed.
    int32_t held = m_refCount.load(std::memory_order_relaxed);
    // A failed exchange reloads held, so each round tests the current count, and the loop ends
    // without a decrement once it is 1.
    while (held != 1)
        if (m_refCount.compare_exchange_weak(held, held - 1, std::memory_order_acq_rel))
            return;
    InstanceTable& table = Table();
    {
        std::lock_guard<std::mutex> const guard(table.lock);
        // Before the lock was taken, FindOrCreate may have raised the count from 1 to 2. The
        // subtraction then yields 2, only this reference is dropped and the instance lives on.
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        Bucket& bucket = table.buckets[m_hash];
        int32_t at = bucket.Size() - 1;
        while (at >= 0 && bucket[at].instance != this)
            --at;
        if (at >= 0)
            bucket.Delete(at);
        else
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Couldn't find LinkIdentity: " << QualifiedName();
    }
    // The entry is gone by now, so no look-up can reach the instance and the lock is not needed
    // for freeing it.
    delete this;
}

// The exchange succeeds only from the unknown state, so the first known answer stays for all
// identities sharing the instance, even when threads race.
void LinkIdentity::LIInstance::SetArchiveStateIfUnknown(int32_t state) {
    int32_t unknown = kArchiveUnknown;
    if (state != kArchiveUnknown)
        m_archiveState.compare_exchange_strong(unknown, state, std::memory_order_acq_rel);
}

// Only lists what is left; no reference is dropped and no instance freed.
void LinkIdentity::LIInstance::ReportRemaining() {
    InstanceTable& table = Table();
    std::lock_guard<std::mutex> const guard(table.lock);
    for (Bucket const& bucket : table.buckets)
        for (int32_t i = 0, n = bucket.Size(); i < n; ++i)
            DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
                << "Identity remaining: \"" << bucket[i].instance->QualifiedName() << "\"";
}

// The sum is taken under the lock, but other threads may change it as soon as the call returns.
int32_t LinkIdentity::LIInstance::Count() {
    InstanceTable& table = Table();
    std::lock_guard<std::mutex> const guard(table.lock);
    int32_t n = 0;
    for (Bucket const& bucket : table.buckets)
        n += bucket.Size();
    return n;
}
