// Reads arbitrary bytes as a compressed archive member ('ZCRF'): a block
// whose stated size is above the cap, or unlike what it expands to, gives 74
// and asks the sink for nothing; one that expands gives the sink exactly the
// stated size, once. The first byte picks the cap, so that stated sizes
// both under and over it are reached with little memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "editor/archive/ArchiveData.h"
#include "manager/numeric/ByteOrder.h"
#include "panel/formats/ZCompress.h"

namespace {

// Counts the requests and gives room for them up to a limit.
class CountingSink final : public OutputBuf {
public:
    uint8_t* GetDataPointer(uint32_t n, MgErr& err) override {
        ++requests;
        err = mgNoErr;
        if (n > kRoom - written) {
            err = mFullErr;
            return nullptr;
        }
        bytes.resize(written + n);
        uint8_t* const at = bytes.data() + written;
        written += n;
        return at;
    }
    uint32_t GetBytesWritten() const override { return written; }
    static constexpr uint32_t kRoom = 1u << 20;
    int requests = 0;
    uint32_t written = 0;
    std::vector<uint8_t> bytes;
};

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size < 1 || size > (1u << 20))
        return 0;
    uint32_t const cap = 1u << (10 + data[0] % 11);
    ZSetMaxUncompressedSize(cap);
    size_t const blockSize = size - 1;
    UHandle block = DSNewHandle(static_cast<uint32_t>(blockSize));
    Check(block != nullptr);
    if (blockSize)
        std::memcpy(*block, data + 1, blockSize);
    {
        ZCompData const member(block);
        int32_t const stated = member.GetSize();
        Check(blockSize >= 4 || stated == 0);
        CountingSink sink;
        MgErr const err = member.WriteToOutput(&sink);
        Check(err == mgNoErr || err == 13 || err == mCorruptErr || err == mFullErr);
        if (err == mgNoErr) {
            Check(stated > 0 && static_cast<uint32_t>(stated) <= cap);
            Check(sink.requests == 1 && sink.written == static_cast<uint32_t>(stated));
        } else {
            Check(sink.written == 0);
        }
        // A positive stated size past the cap is corrupt; a negative one, or a
        // block of the size word alone, holds no data (13).
        if (blockSize > 4 && GetALong(*block) > 0 && static_cast<uint32_t>(GetALong(*block)) > cap)
            Check(err == mCorruptErr && sink.requests == 0);
        if (err == 13)
            Check(stated <= 0 || blockSize <= 4);
        // The check agrees with the cap before anything is expanded.
        Check(member.Check() != mgNoErr || static_cast<uint32_t>(stated) <= cap);
    }
    ZSetMaxUncompressedSize(0);
    DSDisposeHandle(block);
    return 0;
}
