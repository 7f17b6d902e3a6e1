// Reads arbitrary bytes as the tail of a host's machine aliases from an
// exact-size copy: the pairs read lie inside the stated length, which lies
// inside the tail.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "server/remote/commands/RTAliases.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    std::vector<uint8_t> const tail(data, data + size);
    RTAliasPairs pairs;
    MgErr const err = RTReadAliasTail(tail.data(), static_cast<int32_t>(size), &pairs);
    Check(err == mgNoErr || err == mgArgErr);
    size_t bytes = 8;
    for (auto const& [name, value] : pairs)
        bytes += 8 + name.size() + value.size();
    Check(pairs.empty() || bytes <= size);
    return 0;
}
