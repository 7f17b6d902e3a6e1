// Reads arbitrary bytes as the zero-suppressed packing of an archive member
// ('CPRF'): a packing that passes the check expands to exactly its stated
// size, one that fails it asks the sink for nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "editor/archive/ArchiveData.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size > 1 << 20)
        return 0;
    UHandle h = DSNewHandle(static_cast<uint32_t>(size));
    Check(h != nullptr);
    if (size)
        std::memcpy(*h, data, size);
    {
        CompData const packing(h);
        MgErr const checked = packing.Check();
        Check(checked == mgNoErr || checked == 13 || checked == mCorruptErr);
        int32_t const n = packing.GetSize();
        uint32_t const room = checked == mgNoErr ? static_cast<uint32_t>(n) : 16;
        // The check bounds the expansion by the bitmap really there.
        Check(checked != mgNoErr || (n > 0 && static_cast<uint64_t>(n) <= 8 * static_cast<uint64_t>(size)));
        std::vector<uint8_t> out(room);
        StaticOutputBuf sink(out.data(), room);
        MgErr const err = packing.WriteToOutput(&sink);
        if (checked != mgNoErr)
            Check(err == checked && sink.GetBytesWritten() == 0);
        else
            Check(err == mCorruptErr || (err == mgNoErr && sink.GetBytesWritten() == room));
        if (err == mgNoErr) {
            // The non-zero bytes are the data bytes, in order.
            uint32_t const bitmap = (room + 7) / 8;
            uint32_t at = 4 + bitmap;
            for (uint32_t k = 0; k < room; ++k)
                if (out[k])
                    Check(at < size && data[at++] == out[k]);
                else if (data[4 + k / 8] & (1u << (k % 8)))
                    Check(at < size && data[at++] == 0);
        }
    }
    DSDisposeHandle(h);
    return 0;
}
