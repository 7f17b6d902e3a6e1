// Reads arbitrary bytes as a compressed data block: the expansion either
// fails with a bad argument, memory full or a corrupt block and leaves no
// handle, or gives exactly the stored number of bytes, which compress and
// expand back to themselves (at the fastest or the configured level), but
// not under a stored size short of them. The stored size is capped low here, so that a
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
    // The level the engine's start-up reads from the configuration.
    static MgErr const levelRead = InitZCompressLevel();
    (void)levelRead;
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
        Check(ZGetCompressedSize(block) == size - 4 && ZGetCompressedData(block) == *block + 4);
        UHandle again = nullptr;
        UHandle back = nullptr;
        // At the fastest level, or at the configured one when the last byte is odd.
        Check((data[size - 1] & 1 ? ZCompressDataAtDefaultLevel(expanded, &again) : ZCompressData(expanded, &again, 1)) ==
              mgNoErr);
        Check(ZUncompressData(again, &back) == mgNoErr);
        // A stored size short of the data does not expand (a size of 0 reads as empty).
        if (uint32_t const stored = ZGetUncompressedSize(again); stored > 1) {
            ZSetUncompressedSize(again, stored - 1);
            UHandle cut = nullptr;
            Check(ZUncompressData(again, &cut) == mCorruptErr && !cut);
        }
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
