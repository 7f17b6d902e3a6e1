// Writing an open resource file's changes in place: the data block is compacted from its start
// (the leading records already in place are neither read nor rewritten, every other record moves
// at most once, towards the start), then the map is written behind it and the header last.
//
// A record is never overwritten before it is read: a record that the writes before its turn
// would reach is read into memory first, and marked changed so that it cannot be let go before
// it has been written again.

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "manager/format/ZBExcept.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/RsrcFormat.h"
#include "manager/resfile/RsrcMapParse.h"
#include "manager/resfile/ZBResFile.h"
#include "manager/text/Sort.h"

static const char _rcsid_[] = "";

using namespace rsrc;

namespace {

// Records up to this size, length and padding included, go out in one write.
constexpr uint64_t kOneWriteRecord = 4096;
constexpr int32_t kPreAllocChunk = 10240;

uint8_t* Entry(UHandle map, int32_t entry) {
    return *map + entry;
}

void SetAttrBits(uint8_t* e, int32_t set, int32_t clear) {
    Put32(e + kRefAttrs, (S32(e + kRefAttrs) | set) & ~clear);
}

int32_t CompareDataOffsets(void const* a, void const* b, void* map) {
    uint8_t const* m = *static_cast<UHandle>(map);
    const uint32_t x = U32(m + *static_cast<int32_t const*>(a) + kRefData);
    const uint32_t y = U32(m + *static_cast<int32_t const*>(b) + kRefData);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Every reference entry, type by type in map order, with the unchanged ones first; those are
// sorted by their old data offsets. The number of unchanged ones goes to *unchanged.
std::vector<int32_t> WriteOrder(UHandle mapHandle, size_t* unchanged) {
    uint8_t const* map = *mapHandle;
    std::vector<int32_t> entries;
    entries.reserve(size_t(TotalRefs(map)));
    for (int32_t i = 0, types = TypeCount(map); i < types; ++i) {
        const int32_t list = RefList(map, i);
        for (int32_t k = 0, n = RefCount(map, i); k < n; ++k)
            entries.push_back(list + kRefEntrySize * k);
    }
    auto changed = [map](int32_t e) { return (S32(map + e + kRefAttrs) & kResChanged) != 0; };
    size_t front = 0;
    size_t back = entries.size();
    while (front < back) {
        if (!changed(entries[front])) {
            ++front;
        } else if (changed(entries[back - 1])) {
            --back;
        } else {
            std::swap(entries[front], entries[back - 1]);
            ++front;
            --back;
        }
    }
    *unchanged = front;
    QSortWithData(entries.data(), int32_t(front), sizeof(int32_t), CompareDataOffsets, mapHandle);
    return entries;
}

}  // namespace

MgErr ZBResFile::WriteRecord(ZBResource const* r, int64_t at) {
    const uint64_t n = uint64_t(r->GetSize());
    const uint64_t total = RecordSize(n);
    uint8_t const* data = static_cast<uint8_t const*>(r->GetData());
    if (MgErr err = m_io->Seek(int32_t(at), fStart))
        return err;
    if (total <= kOneWriteRecord) {
        uint8_t buf[kOneWriteRecord] = {};
        Put32(buf, uint32_t(n));
        if (n)
            std::memcpy(buf + 4, data, size_t(n));
        return m_io->Write(int32_t(total), buf);
    }
    static const uint8_t kZeros[4] = {};
    uint8_t length[4];
    Put32(length, uint32_t(n));
    MgErr err = m_io->Write(4, length);
    if (!err)
        err = m_io->Write(int32_t(n), data);
    if (!err && total > n + 4)
        err = m_io->Write(int32_t(total - n - 4), kZeros);
    return err;
}

MgErr ZBResFile::WriteMap(uint32_t dataSize) {
    uint8_t* map = *m_map;
    const int32_t length = MapLength(map);
    const int32_t refs = TotalRefs(map);
    const int32_t first = TypeEntry(TypeCount(map));
    std::vector<uint32_t> slots;
    try {
        slots.resize(size_t(refs));
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    const uint32_t mapAt = uint32_t(kDataStart) + dataSize;
    Put32(map + kHDataOffset, kDataStart);
    Put32(map + kHDataSize, dataSize);
    Put32(map + kHMapOffset, mapAt);
    Put32(map + kHMapSize, length);
    // No slot number goes to the file.
    for (int32_t i = 0; i < refs; ++i) {
        uint8_t* word = map + first + kRefEntrySize * i + kRefSlot;
        slots[size_t(i)] = U32(word);
        Put32(word, 0u);
    }
    MgErr err = m_io->Seek(int32_t(mapAt), fStart);
    if (!err)
        err = m_io->Write(length, map);
    if (!err)
        err = m_io->SetEOF(int32_t(mapAt) + length);
    if (!err)
        err = m_io->Seek(0, fStart);
    if (!err)
        err = m_io->Write(kHeaderSize, map);
    for (int32_t i = 0; i < refs; ++i)
        Put32(map + first + kRefEntrySize * i + kRefSlot, slots[size_t(i)]);
    return err;
}

MgErr ZBResFile::RUpdateFile() {
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    if (!(S32(*m_map + kMAttrs) & kMapChanged) || !m_io->HasFile())
        return mgNoErr;
    MgErr err = mgNoErr;
    if (!HoldsResources(*m_map)) {
        uint8_t* map = *m_map;
        Put32(map + kHMapOffset, kDataStart);
        Put32(map + kHMapSize, 0);
        Put32(map + kHDataOffset, kDataStart);
        Put32(map + kHDataSize, 0);
        err = m_io->Seek(0, fStart);
        if (!err)
            err = m_io->Write(kHeaderSize, map);
        if (!err)
            err = m_io->SetEOF(kHeaderSize);
    } else {
        uint32_t dataSize = 0;
        err = Compact(&dataSize);
        if (!err)
            err = WriteMap(dataSize);
    }
    m_io->Flush();
    if (!err)
        Put32(*m_map + kMAttrs, S32(*m_map + kMAttrs) & ~kMapChanged);
    return err;
}

MgErr ZBResFile::ReadLength(int32_t entry, uint64_t* n) {
    uint8_t const* map = *m_map;
    const uint64_t offset = U32(map + entry + kRefData);
    const uint64_t dataSize = U32(map + kHDataSize);
    const uint64_t at = uint64_t(U32(map + kHDataOffset)) + offset;
    int64_t fileSize = 0;
    if (MgErr err = m_io->GetSize(&fileSize))
        return err;
    // Records are reached with 32-bit positions.
    const uint64_t end = uint64_t(std::min<int64_t>(fileSize, INT32_MAX));
    if (offset + 4 > dataSize || at + 4 > end)
        return fEOF;
    uint8_t word[4];
    if (MgErr err = m_io->Seek(int32_t(at), fStart))
        return err;
    if (MgErr err = m_io->Read(4, nullptr, word))
        return err;
    *n = U32(word);
    if (offset + 4 + *n > dataSize || at + 4 + *n > end)
        return fEOF;
    return mgNoErr;
}

MgErr ZBResFile::Compact(uint32_t* dataSize) {
    size_t unchanged = 0;
    std::vector<int32_t> order;
    std::vector<uint64_t> sizes;
    try {
        order = WriteOrder(m_map, &unchanged);
        sizes.resize(order.size());
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    const uint64_t oldStart = U32(*m_map + kHDataOffset);
    // The leading records already where they belong stay as they are.
    uint64_t at = 0;
    size_t first = 0;
    if (oldStart == uint64_t(kDataStart)) {
        while (first < unchanged && U32(Entry(m_map, order[first]) + kRefData) == at) {
            uint64_t n = 0;
            if (MgErr err = ReadLength(order[first], &n))
                return err;
            at += RecordSize(n);
            ++first;
        }
    }
    // Sizes and places of the others, before anything is written.
    const uint64_t firstWrite = kDataStart + at;
    for (size_t j = first; j < order.size(); ++j) {
        const int32_t e = order[j];
        ZBResource* r = Loaded(e);
        if (r) {
            sizes[j] = uint64_t(r->GetSize());
        } else {
            if (MgErr err = ReadLength(e, &sizes[j]))
                return err;
            const uint64_t from = oldStart + U32(Entry(m_map, e) + kRefData);
            const bool reached = from < kDataStart + at && from + 4 + sizes[j] > firstWrite;
            // With the data block elsewhere the offsets of moved and unmoved records would count
            // from different places after a failure: everything is read first.
            if (reached || oldStart != uint64_t(kDataStart)) {
                if (MgErr err = Load(e, &r))
                    return err;
                SetAttrBits(Entry(m_map, e), kResChanged, 0);
            }
        }
        at += RecordSize(sizes[j]);
    }
    if (kDataStart + at + uint64_t(MapLength(*m_map)) > uint64_t(INT32_MAX))
        return fIOErr;
    at = firstWrite - kDataStart;
    for (size_t j = first; j < order.size(); ++j) {
        const int32_t e = order[j];
        ZBResource* r = Loaded(e);
        if (!r) {
            if (MgErr err = Load(e, &r))
                return err;
        }
        if (MgErr err = WriteRecord(r, int64_t(kDataStart + at))) {
            // Its old place may be partly overwritten: it stays to be written from memory.
            SetAttrBits(Entry(m_map, e), kResChanged, 0);
            return err;
        }
        uint8_t* entry = Entry(m_map, e);
        Put32(entry + kRefData, uint32_t(at));
        SetAttrBits(entry, 0, kResChanged);
        at += RecordSize(sizes[j]);
    }
    *dataSize = uint32_t(at);
    return mgNoErr;
}

MgErr ZBResFile::RPreAllocFile(int32_t count) {
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    if (IsReadOnly()) {
        DebugStream("manager/zbresfile", __LINE__, _rcsid_, kDPrintf) << "Tried to call RPreAllocFile on a readonly file";
        return fNoPerm;
    }
    if (!m_io->HasFile())
        return mgNoErr;
    if (count <= 0) {
        m_io->Flush();
        return mgNoErr;
    }
    const int32_t chunk = std::min(count, kPreAllocChunk);
    UPtr zeros = DSNewPClr(uint32_t(chunk));
    if (!zeros)
        return mFullErr;
    int64_t length = 0;
    MgErr err = m_io->Seek(0, fEnd);
    if (!err)
        err = m_io->GetSize(&length);
    if (!err) {
        for (int32_t written = 0; !err && written < count; written += chunk)
            err = m_io->Write(std::min(chunk, count - written), zeros);
        if (!err)
            err = m_io->Flush();
        // A file that could not grow by all of it is cut back to where it was.
        if (err)
            m_io->SetEOF(int32_t(length));
    }
    DSDisposePtr(zeros);
    return err;
}
