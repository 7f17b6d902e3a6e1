// A complete resource file of an open file's map and loaded data, built in a new handle.

#include <cstring>
#include <new>
#include <vector>

#include "manager/report/DebugStream.h"
#include "manager/resfile/RsrcFormat.h"
#include "manager/resfile/RsrcMapParse.h"
#include "manager/resfile/ZBResFile.h"

static const char _rcsid_[] = "";

using namespace rsrc;

namespace {

// The data offsets, header copy and attributes of the map as the image lays it out.
void DescribeImage(uint8_t* map, std::vector<int32_t> const& entries, std::vector<uint32_t> const& offsets,
                   uint32_t dataSize, bool clearSlots) {
    Put32(map + kHDataOffset, kDataStart);
    Put32(map + kHDataSize, dataSize);
    Put32(map + kHMapOffset, uint32_t(kDataStart) + dataSize);
    Put32(map + kHMapSize, MapLength(map));
    for (size_t j = 0; j < entries.size(); ++j) {
        uint8_t* e = map + entries[j];
        Put32(e + kRefData, offsets[j]);
        Put32(e + kRefAttrs, S32(e + kRefAttrs) & ~kResChanged);
        if (clearSlots)
            Put32(e + kRefSlot, 0u);
    }
}

}  // namespace

MgErr ZBResFile::RGetMemFileHandle(UHandle* out) {
    if (!out) {
        DebugStream("manager/zbresfile", __LINE__, _rcsid_, kDWarn) << "Cannot pass NULL hp to ZBResFile::RGetMemFileHandle";
        return bogusError;
    }
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    *out = nullptr;
    uint8_t const* map = *m_map;
    if (!HoldsResources(map)) {
        UHandle h = DSNewHandle(kHeaderSize);
        if (!h)
            return mFullErr;
        std::memcpy(*h, map, kHeaderSize);
        Put32(*h + kHMapOffset, kDataStart);
        Put32(*h + kHMapSize, 0);
        Put32(*h + kHDataOffset, kDataStart);
        Put32(*h + kHDataSize, 0);
        *out = h;
        return mgNoErr;
    }
    std::vector<int32_t> entries;
    std::vector<uint32_t> offsets;
    uint64_t dataSize = 0;
    try {
        for (int32_t i = 0, types = TypeCount(map); i < types; ++i) {
            const int32_t list = RefList(map, i);
            for (int32_t k = 0, n = RefCount(map, i); k < n; ++k) {
                const int32_t e = list + kRefEntrySize * k;
                ZBResource const* r = Loaded(e);
                // Every resource must be loaded; the map is left as it was.
                if (!r)
                    return mgArgErr;
                entries.push_back(e);
                offsets.push_back(uint32_t(dataSize));
                dataSize += RecordSize(uint64_t(r->GetSize()));
                if (dataSize > uint64_t(INT32_MAX))
                    return mFullErr;
            }
        }
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    const int32_t mapLength = MapLength(map);
    const uint64_t total = kDataStart + dataSize + uint64_t(mapLength);
    if (total > uint64_t(INT32_MAX))
        return mFullErr;
    UHandle h = DSNewHClr(uint32_t(total));
    if (!h)
        return mFullErr;
    uint8_t* image = *h;
    for (size_t j = 0; j < entries.size(); ++j) {
        ZBResource const* r = Loaded(entries[j]);
        uint8_t* record = image + kDataStart + offsets[j];
        const int32_t n = r->GetSize();
        Put32(record, n);
        if (n > 0)
            std::memcpy(record + 4, r->GetData(), size_t(n));
    }
    uint8_t* imageMap = image + kDataStart + dataSize;
    std::memcpy(imageMap, *m_map, size_t(mapLength));
    DescribeImage(imageMap, entries, offsets, uint32_t(dataSize), true);
    std::memcpy(image, imageMap, kHeaderSize);
    // A file that lives only in memory takes on the image's layout; a map with a file or image
    // behind it keeps describing that.
    if (!m_io->HasFile() && !m_io->IsImage())
        DescribeImage(*m_map, entries, offsets, uint32_t(dataSize), false);
    *out = h;
    return mgNoErr;
}
