// Reads arbitrary bytes as the tail of a host's code-interface library
// download from an exact-size copy: a tail read without error holds its
// name and its code inside the tail.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "server/remote/commands/RTCodeLibraries.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    std::vector<uint8_t> const tail(data, data + size);
    RTZBSBTail read;
    MgErr const err = RTReadZBSBTail(tail.data(), static_cast<int32_t>(size), &read);
    Check(err == mgNoErr || err == mgArgErr);
    if (err)
        return 0;
    Check(size >= size_t(kRTZBSBCodeOffset));
    Check(read.code == tail.data() + kRTZBSBCodeOffset);
    Check(read.codeSize >= 0 && size_t(read.codeSize) <= size - size_t(kRTZBSBCodeOffset));
    Check(std::memcmp(read.name, tail.data() + 8, size_t(read.name[0]) + 1) == 0);
    return 0;
}
