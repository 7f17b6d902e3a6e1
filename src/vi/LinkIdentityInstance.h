// The shared instance behind equal link identities, and the table of all
// instances: 751 buckets by the hash of the last name segment.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/text/StringCPStr.h"
#include "vi/LinkIdentity.h"

class LinkIdentity::LIInstance {
public:
    // The instance of exactly these names, context and path (paths compared
    // ignoring case), made when there is none; counts one reference for the
    // caller. Throws ZBExcept when a new instance cannot be built.
    static LIInstance* FindOrCreate(CPStrList const& names, Path_t** path, ZBContext* context);
    // The bucket of a last segment: the ELF hash of its upper-cased text
    // modulo 751; 0 for none.
    static int32_t HashOf(ConstPStr segment);
    // The whole ELF hash of the upper-cased segment; 0 for none.
    static uint32_t ElfHash(ConstPStr segment);
    // Reports every instance still in the table, bucket by bucket.
    static void ReportRemaining();
    // Instances in the table.
    static int32_t Count();

    void AddRef();
    // Gives up one reference; the last one removes and frees the instance.
    void Release();
    // Keeps the first definite state: stores state only while it is unknown.
    void SetArchiveStateIfUnknown(int32_t state);

    CPStrList const& Names() const { return m_names; }
    LStr const* QualifiedName() const { return reinterpret_cast<LStr const*>(m_qualifiedName); }
    unsigned char const* QualifiedPName() const { return m_qualifiedPName; }
    int32_t Hash() const { return m_hash; }
    ZBContext* Context() const { return m_context; }
    Path_t** PathOf() const { return m_path; }
    int32_t ArchiveState() const { return m_archiveState.load(std::memory_order_acquire); }
    int32_t RefCount() const { return m_refCount.load(std::memory_order_relaxed); }

    LIInstance(LIInstance const&) = delete;
    LIInstance& operator=(LIInstance const&) = delete;

private:
    LIInstance(CPStrList const& names, Path_t** path, ZBContext* context);
    ~LIInstance();

    // Exactly these names and an equal path (ignoring case).
    bool Matches(CPStrList const& names, Path_t** path) const;
    void UpdateAlternateStrings();

    CPStrList m_names;
    UPtr m_qualifiedName = nullptr;  // int32 length, the text, a NUL
    unsigned char m_qualifiedPName[256] = {};
    int32_t m_hash = 0;
    ZBContext* m_context;
    Path_t** m_path = nullptr;
    std::atomic<int32_t> m_archiveState{kArchiveUnknown};
    std::atomic<int32_t> m_refCount{0};
};
