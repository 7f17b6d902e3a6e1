#include "exec/code/CodeRelocation.h"

#include <optional>

#include "exec/sched/GenCallbacks.h"
#include "exec/code/RelocationSites.h"
#include "manager/report/DebugStream.h"
#include "manager/report/ProcessorGlue.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/CodeRelocation";
constexpr int32_t kBlockRelativeKind = -1;
constexpr int32_t kSelfRelativeKind = -12;
// The base word of block-relative sites never patched.
constexpr uint32_t kNeverPatched = 1;
constexpr size_t kRecordHeaderBytes = 8;
constexpr size_t kPageBytes = 65536;

DebugStream Report(int line = __builtin_LINE()) {
    return DebugStream(kFile, line, _rcsid_, kDPrintf);
}

// One walk over a list: reads only what lies inside the block.
class ListWalk {
public:
    ListWalk(RelocationSites const& sites, uint8_t* code, size_t size, uintptr_t base)
        : m_sites(sites), m_code(code), m_size(size), m_base(base) {}

    int32_t Run(uintptr_t listOffset) {
        if (listOffset >= m_size) {
            Report() << "PatchZBRTRefs: relocation list outside code block: " << listOffset;
            return 1;
        }
        bool failed = false;
        size_t at = listOffset;
        for (;;) {
            uint32_t first = 0;
            uint32_t kind = 0;
            if (!Word(at, &first))
                return Truncated(at);
            if (first == 0)
                return failed ? 1 : 0;
            if (!Word(at + 4, &kind))
                return Truncated(at);
            size_t next = at + kRecordHeaderBytes;
            auto const k = static_cast<int32_t>(kind);
            bool ok = true;
            if (k >= 0 && static_cast<size_t>(k) < kGenCallbackSelfSlot) {
                ok = Callback(first, static_cast<size_t>(k));
            } else if (k == kBlockRelativeKind) {
                std::optional<size_t> const end = BlockRelative(at, first, &ok);
                if (!end)
                    return Truncated(at);
                next = *end;
            } else if (k == kSelfRelativeKind) {
                ok = SelfRelative(first);
            } else {
                Report() << "PatchZBRTRefs: Bad rtIdx: " << k;
                ok = false;
            }
            failed = failed || !ok;
            at = next;
        }
    }

private:
    bool Fits(size_t offset, size_t bytes) const { return offset <= m_size && bytes <= m_size - offset; }

    bool Word(size_t at, uint32_t* v) const {
        if (!Fits(at, 4))
            return false;
        uint8_t const* p = m_code + at;
        *v = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
        return true;
    }

    bool Half(size_t at, uint16_t* v) const {
        if (!Fits(at, 2))
            return false;
        *v = static_cast<uint16_t>(m_code[at] << 8 | m_code[at + 1]);
        return true;
    }

    void StoreWord(size_t at, uint32_t v) {
        uint8_t* p = m_code + at;
        p[0] = static_cast<uint8_t>(v >> 24);
        p[1] = static_cast<uint8_t>(v >> 16);
        p[2] = static_cast<uint8_t>(v >> 8);
        p[3] = static_cast<uint8_t>(v);
    }

    bool SiteFits(size_t offset, size_t bytes) const {
        if (Fits(offset, bytes))
            return true;
        Report() << "PatchZBRTRefs: site outside code block: " << offset;
        return false;
    }

    static int32_t Truncated(size_t at) {
        Report() << "PatchZBRTRefs: relocation list runs past code block at " << at;
        return 1;
    }

    bool Callback(size_t offset, size_t slot) {
        if (!SiteFits(offset, m_sites.AddressSiteSize()))
            return false;
        m_sites.StoreAddress(m_code + offset, m_base ? gGenCallbacks[slot] : 0);
        return true;
    }

    bool SelfRelative(size_t offset) {
        if (!SiteFits(offset, m_sites.SelfRelativeSiteSize()))
            return false;
        m_sites.StoreSelfRelative(m_code + offset, m_base == 0);
        return true;
    }

    // Visits the site offsets of the page table at the offset; the end of
    // the record (the table padded to 8 bytes), none when the list runs past
    // the block.
    template <class Visit>
    std::optional<size_t> ForEachSite(size_t table, Visit&& visit) const {
        uint16_t pages = 0;
        if (!Half(table, &pages))
            return std::nullopt;
        size_t at = table + 2;
        for (size_t page = 0; page < pages; ++page) {
            uint16_t count = 0;
            if (!Half(at, &count))
                return std::nullopt;
            at += 2;
            for (uint16_t i = 0; i < count; ++i, at += 2) {
                uint16_t offset = 0;
                if (!Half(at, &offset))
                    return std::nullopt;
                visit(page * kPageBytes + offset);
            }
        }
        return table + ((at - table + 7) & ~size_t{7});
    }

    // Nothing is written unless every site lies inside the block and the
    // base can be recorded in the record's 32-bit base word.
    std::optional<size_t> BlockRelative(size_t record, uint32_t first, bool* ok) {
        size_t const table = record + kRecordHeaderBytes;
        size_t const bytes = m_sites.AddressSiteSize();
        std::optional<size_t> outside;
        std::optional<size_t> const end = ForEachSite(table, [&](size_t offset) {
            if (!outside && !Fits(offset, bytes))
                outside = offset;
        });
        if (!end)
            return end;
        *ok = false;
        if (outside) {
            SiteFits(*outside, bytes);
            return end;
        }
        auto const word = m_base ? static_cast<uint32_t>(m_base) : kNeverPatched;
        if (m_base && word <= kNeverPatched) {
            Report() << "PatchZBRTRefs: base cannot be recorded: " << m_base;
            return end;
        }
        uint32_t const old = first == kNeverPatched ? 0 : first;
        // Sites that overlap the list may change it while it is walked again.
        bool inside = true;
        bool const walked = ForEachSite(table, [&](size_t offset) {
            if (Fits(offset, bytes))
                m_sites.Rebase(m_code + offset, old, m_base);
            else
                inside = false;
        }).has_value();
        StoreWord(record, word);
        *ok = inside && walked;
        return end;
    }

    RelocationSites const& m_sites;
    uint8_t* m_code;
    size_t m_size;
    uintptr_t m_base;
};

}  // namespace

int32_t PatchRelocationList(RelocationSites const& sites, uint8_t* code, int32_t size, uintptr_t listOffset,
                            uintptr_t base) {
    if (!code || size <= 0) {
        Report() << "PatchZBRTRefs: relocation list outside code block: " << listOffset;
        return 1;
    }
    int32_t const result = ListWalk(sites, code, static_cast<size_t>(size), base).Run(listOffset);
    FlushCodeCache(code, static_cast<uint32_t>(size));
    return result;
}

extern "C" int32_t PatchZBRTRefs(void* list, void* code, int32_t size, uintptr_t base) {
    // A list before the block wraps to an offset past it.
    uintptr_t const at = reinterpret_cast<uintptr_t>(list) - reinterpret_cast<uintptr_t>(code);
    return PatchRelocationList(ProfileRelocationSites(), static_cast<uint8_t*>(code), size, at, base);
}
