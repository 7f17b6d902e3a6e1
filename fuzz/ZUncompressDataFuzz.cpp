// Reads arbitrary bytes as a compressed data block: the expansion either
// fails with a bad argument, memory full or a corrupt block and leaves no
// handle, or gives exactly the stored number of bytes, which compress and
// expand back to themselves. The stored size is capped low here, so that a
// size field alone allocates little.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "panel/formats/ZCompress.h"

namespace {

constexpr uint32_t kFuzzMaxExpanded = 1u << 20;

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    ZSetMaxUncompressedSize(kFuzzMaxExpanded);
    if (size > (1u << 20))
        return 0;
    UHandle block = DSNewHandle(static_cast<uint32_t>(size));
    if (!block)
        return 0;
    if (size)
        std::memcpy(*block, data, size);
    UHandle expanded = nullptr;
    MgErr const err = ZUncompressData(block, &expanded);
    Check(err == mgNoErr || err == mgArgErr || err == mFullErr || err == mCorruptErr);
    Check((err == mgNoErr) == (expanded != nullptr));
    if (err == mgNoErr) {
        Check(static_cast<uint32_t>(DSGetHandleSize(expanded)) == ZGetUncompressedSize(block));
        UHandle again = nullptr;
        UHandle back = nullptr;
        Check(ZCompressData(expanded, &again, 1) == mgNoErr);
        Check(ZUncompressData(again, &back) == mgNoErr);
        Check(DSGetHandleSize(back) == DSGetHandleSize(expanded));
        Check(DSGetHandleSize(back) == 0 ||
              std::memcmp(*back, *expanded, static_cast<size_t>(DSGetHandleSize(back))) == 0);
        DSDisposeHandle(back);
        DSDisposeHandle(again);
        DSDisposeHandle(expanded);
    }
    DSDisposeHandle(block);
    return 0;
}
