// The data-space type map of a VI: one entry per datum of its data space
// with the datum's descriptor, its byte offset and its flags, appended in
// layout order. Code everywhere addresses a datum by a map and an index.
#pragma once

#include <cstdint>
#include <memory>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ZBContext;
struct RsrcFile_t;

// Bits of an entry's flags word.
enum : uint32_t {
    kDSTMCallParams = 0x2,    // the parameter cluster of a call frame
    kDSTMOldFPDCOData = 0x4,  // given to old front-panel data-connection data on reading
    kDSTMVoidData = 0x8,      // the entry occupies no storage
    kDSTMOldChartHist = 0x10  // given to old chart-history data on reading
};

// Bytes of the data-space header, the block every map's first entry
// describes, as this build lays the header out; a map read from a file gets
// a header of this size.
inline constexpr int32_t kDataSpaceHeaderSize = static_cast<int32_t>(sizeof(DSHeader));

class DSTMEntry {
public:
    DSTMEntry() = default;
    // Offset 0.
    DSTMEntry(TDR const& td, uint32_t flags) : m_td(td), m_flags(flags) {}

    TDR const& GetTD() const { return m_td; }
    // 2 when the entry is left without a descriptor, else 0.
    MgErr SetTD(TDR const& td);
    uint32_t GetDataOffset() const { return m_offset; }
    void SetDataOffset(uint32_t offset) { m_offset = offset; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    void SetFlagBits(uint32_t bits) { m_flags |= bits; }
    void ClearFlagBits(uint32_t bits) { m_flags &= ~bits; }
    bool IsVoidData() const { return (m_flags & kDSTMVoidData) != 0; }

private:
    TDR m_td;
    uint32_t m_offset = 0;
    uint32_t m_flags = 0;
};

// Reports go out at level 3. An index at or past the count is reported and
// answered with mInvalTME (empty descriptor, offset 0, flags 0) or 1.
class DSTM {
public:
    static constexpr uint32_t kGrowBy = 100;

    // Room for 100 entries; reported when it cannot be made.
    DSTM();
    ~DSTM();
    DSTM(DSTM const&) = delete;
    DSTM& operator=(DSTM const&) = delete;

    // Valid until the map next grows.
    DSTMEntry const& GetEntry(uint32_t i) const;
    // False when the entries could not be made.
    bool IsValid() const { return m_entries != nullptr; }
    uint32_t GetNumEntries() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlagBits(uint32_t bits) { m_flags |= bits; }
    void ClearFlagBits(uint32_t bits) { m_flags &= ~bits; }

    // Appends the descriptor and flags of e at the next offset: after the
    // previous datum (a void one adds no size), aligned for e's descriptor
    // unless e is void; the first entry sits at 0. e's own offset is ignored.
    // *index (0 first) receives the new entry's index. 42 without entries,
    // and for a negative size or a data space that would pass int32.
    MgErr AppendEntry(DSTMEntry const& e, uint32_t* index = nullptr);
    // Stores descriptor, offset and flags of e as entry i. 2 without
    // entries, 1 for a bad index.
    MgErr SetEntry(DSTMEntry const& e, uint32_t i);
    // A descriptor of the same data size for entry i: 53 for another size,
    // 2 for an empty descriptor (the entry keeps its own).
    MgErr ReplaceEntryTD(TDR const& td, uint32_t i);
    // Or or clear flag bits of entry i; 53 for bits holding the void bit.
    MgErr SetEntryFlags(uint32_t flags, uint32_t i);
    MgErr ClearEntryFlags(uint32_t flags, uint32_t i);

    // The last entry's offset plus its size (none for a void entry); 0 when
    // empty. No trailing alignment.
    uint32_t GetDataSize() const;
    // 6 plus the current flat size of each entry's descriptor, plus 4 for
    // each void entry.
    uint32_t GetFlatSize() const;

    // The map as resource 'TM80' of that id in the file, saved at the
    // version (DSTMSaved.cpp). 42 without entries, 2 without memory, else
    // the error of saving or of the file.
    MgErr WriteToResource(int32_t id, RsrcFile_t* file, uint32_t version) const;
    // Appends the entries of resource 'TM80' of that id, saved at the file's
    // version, read in the context. A header entry of another size is
    // replaced by one of kDataSpaceHeaderSize bytes and sets
    // *headerChanged (when given) to 1. 42 without entries or for a version
    // of 0x08002128 and before, 74 for a header that is not a sized block,
    // else the error of the file or of the saved form. Entries read before
    // an error stay.
    MgErr ReadFromResource(int32_t id, RsrcFile_t* file, uint32_t fileVersion, ZBContext* context,
                           int32_t* headerChanged);

    static DSTMEntry const mInvalTME;

private:
    // True, with the report, when the entries are missing.
    bool Missing(int line) const;
    // True, with the report, for an index at or past the count.
    bool BadIndex(uint32_t i, int line) const;
    // Room for one more entry.
    MgErr Grow();
    // Or or clear (set false) flag bits of entry i.
    MgErr ChangeEntryFlags(uint32_t flags, uint32_t i, bool set);

    std::unique_ptr<DSTMEntry[]> m_entries;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_flags = 0;
};

// *out receives the descriptor of entry i (empty for a null map or a bad
// index, reported as by GetEntry). Nothing for a null out.
void MakeTDRFromDSTM(DSTM const* map, uint32_t i, TDR* out);
