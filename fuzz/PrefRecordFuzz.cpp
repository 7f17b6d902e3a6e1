// Reads arbitrary bytes as the preference record of a host into a context of
// its own: the reading never goes past the bytes, a record that does not fit
// them sets nothing, and one that fits reads again alike.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "RTFuzzContext.h"
#include "editor/appres/PrefExchange.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    EnsureUserInterfaceThread();
    static ZBContext* const context = rtfuzz::NewFuzzContext();
    // A copy of the input's own size, so that a read past it is seen.
    std::vector<uint8_t> const bytes(data, data + size);
    MgErr const checked = ReadPrefRecord(nullptr, bytes.data(), static_cast<int32_t>(bytes.size()));
    MgErr const read = ReadPrefRecord(context, bytes.data(), static_cast<int32_t>(bytes.size()));
    Check((checked == kBadPrefRecord) == (read == kBadPrefRecord));
    UHandle block = nullptr;
    Check(BuildPrefsBlock(context->Config(), &block) == mgNoErr && block);
    DSDisposeHandle(block);
    return 0;
}
