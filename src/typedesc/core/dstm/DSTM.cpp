/*
 * Lays out a data space one datum at a time: an append takes its offset from the entry before it,
 * so entries must arrive in layout order and earlier sizes must hold afterwards. ReplaceEntryTD
 * and the flag edits therefore refuse what would move later data, change a copy of the entry and
 * store it through SetEntry. Failed look-ups share one static empty entry, which callers can read
 * but not alter.
 */
#include "typedesc/core/dstm/DSTM.h"

#include <cstdint>
#include <new>

#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/DSTM";
// The fixed part of a map's flat size.
constexpr uint32_t kFlatFrame = 6;
// What a void entry adds to it.
constexpr uint32_t kFlatVoidExtra = 4;
constexpr MgErr kRefused = mgNotSupported;
// The limit is 2147483640, so rounding the end of the data up to a multiple of 8 still fits the
// int32 that AlignDatumCore is given.
constexpr int64_t kMaxDataEnd = INT32_MAX - 7;

DebugStream Report(int line) {
    return DebugStream(kModule, line, _rcsid_, kDWarn);
}

}  // namespace

DSTMEntry const DSTM::mInvalTME;

// The descriptor is stored before it is tested, so after an error the entry holds the empty one;
// ReplaceEntryTD calls this on a copy to keep the map's entry intact.
MgErr DSTMEntry::SetTD(TDR const& td) {
    m_td = td;
    return m_td.IsEmpty() ? mFullErr : mgNoErr;
}

DSTM::DSTM() : m_entries(new (std::nothrow) DSTMEntry[kGrowBy]) {
    if (m_entries)
        m_capacity = kGrowBy;
    else
        Report(__LINE__) << "Couldn't create the dstm.";
}

// The array's deletion destroys the entries last first.
DSTM::~DSTM() = default;

bool DSTM::Missing(int line) const {
    if (m_entries)
        return false;
    Report(line) << "The DSTM failed to initialize properly!";
    return true;
}

bool DSTM::BadIndex(uint32_t i, int line) const {
    if (i < m_count)
        return false;
    Report(line) << "Invalid index accessing DSTM!";
    return true;
}

DSTMEntry const& DSTM::GetEntry(uint32_t i) const {
    if (Missing(__LINE__) || BadIndex(i, __LINE__))
        return mInvalTME;
    return m_entries[i];
}

MgErr DSTM::Grow() {
    if (m_count < m_capacity)
        return mgNoErr;
    if (m_capacity > UINT32_MAX - kGrowBy)
        return mFullErr;
    uint32_t const capacity = m_capacity + kGrowBy;
    std::unique_ptr<DSTMEntry[]> grown(new (std::nothrow) DSTMEntry[capacity]);
    if (!grown)
        return mFullErr;
    for (uint32_t i = 0; i < m_count; ++i)
        grown[i] = m_entries[i];
    // The old array is freed here, which ends the life of references from GetEntry; a failed
    // allocation has returned before this with the map untouched.
    m_entries = std::move(grown);
    m_capacity = capacity;
    return mgNoErr;
}

MgErr DSTM::AppendEntry(DSTMEntry const& e, uint32_t* index) {
    if (index)
        *index = 0;
    if (!m_entries)
        return bogusError;
    // Sizes come from descriptors read from files: the data space must stay
    // within int32, with room to align the next offset.
    int64_t const size = e.IsVoidData() ? 0 : e.GetTD().DataSizeCore(0);
    // For example, a 2-byte datum at offset 4 ends at 6: a next datum that needs 4-byte alignment
    // goes to 8, while a void entry is recorded at 6.
    int64_t offset = 0;
    if (m_count) {
        DSTMEntry const& previous = m_entries[m_count - 1];
        offset = previous.GetDataOffset();
        if (!previous.IsVoidData())
            offset += previous.GetTD().DataSizeCore(0);
        if (!e.IsVoidData())
            offset = e.GetTD().AlignDatumCore(static_cast<int32_t>(offset), 0);
    }
    // The sum is taken in 64 bits so that it cannot wrap, and the test precedes Grow, so a refused
    // entry leaves count and array unchanged.
    if (size < 0 || offset < 0 || offset + size > kMaxDataEnd)
        return bogusError;
    if (MgErr err = Grow())
        return err;
    DSTMEntry& slot = m_entries[m_count];
    slot = DSTMEntry(e.GetTD(), e.GetFlags());
    slot.SetDataOffset(static_cast<uint32_t>(offset));
    if (index)
        *index = m_count;
    ++m_count;
    return mgNoErr;
}

MgErr DSTM::SetEntry(DSTMEntry const& e, uint32_t i) {
    if (Missing(__LINE__))
        return mFullErr;
    if (BadIndex(i, __LINE__))
        return mgArgErr;
    m_entries[i] = e;
    return mgNoErr;
}

MgErr DSTM::ReplaceEntryTD(TDR const& td, uint32_t i) {
    DSTMEntry copy = GetEntry(i);
    if (copy.GetTD().DataSizeCore(0) != td.DataSizeCore(0)) {
        Report(__LINE__) << "Changing entry to different size";
        return kRefused;
    }
    if (MgErr err = copy.SetTD(td))
        return err;
    return SetEntry(copy, i);
}

MgErr DSTM::ChangeEntryFlags(uint32_t flags, uint32_t i, bool set) {
    // The void bit decides whether this entry's size counts in the next offset, so flipping it
    // would contradict offsets already given out.
    if (flags & kDSTMVoidData) {
        Report(__LINE__) << "Can't change VoidData flag";
        return kRefused;
    }
    // A bad index yields a copy of mInvalTME here, and SetEntry then rejects the index with
    // mgArgErr.
    DSTMEntry copy = GetEntry(i);
    if (set)
        copy.SetFlagBits(flags);
    else
        copy.ClearFlagBits(flags);
    return SetEntry(copy, i);
}

MgErr DSTM::SetEntryFlags(uint32_t flags, uint32_t i) {
    return ChangeEntryFlags(flags, i, true);
}

MgErr DSTM::ClearEntryFlags(uint32_t flags, uint32_t i) {
    return ChangeEntryFlags(flags, i, false);
}

uint32_t DSTM::GetDataSize() const {
    if (!m_entries || !m_count)
        return 0;
    // Offsets accumulate, so the last entry is enough: offset 8 with 4 bytes gives 12, or 8 when
    // it is void.
    DSTMEntry const& last = m_entries[m_count - 1];
    uint32_t size = last.GetDataOffset();
    if (!last.IsVoidData())
        size += static_cast<uint32_t>(last.GetTD().DataSizeCore(0));
    return size;
}

uint32_t DSTM::GetFlatSize() const {
    uint32_t size = kFlatFrame;
    for (uint32_t i = 0; m_entries && i < m_count; ++i) {
        DSTMEntry const& e = m_entries[i];
        size += e.GetTD().GetFlatTDSize(kFlatTDCurrentVersion);
        if (e.IsVoidData())
            size += kFlatVoidExtra;
    }
    return size;
}

void MakeTDRFromDSTM(DSTM const* map, uint32_t i, TDR* out) {
    if (!out)
        return;
    *out = map ? map->GetEntry(i).GetTD() : TDR();
}
