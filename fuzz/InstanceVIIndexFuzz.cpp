// Reads arbitrary bytes as the index of the instance VIs an owner holds:
// the count is checked against the bytes, and a read index lists exactly as
// many numbers as the bytes hold room for what the count says.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "panel/load/InstanceVIIndex.h"
#include "panel/load/VIResourceBytes.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size > 1 << 20)
        return 0;
    InstanceVIIndex index;
    MgErr const err = ParseInstanceVIIndex(data, static_cast<uint32_t>(size), &index);
    Check(err == mgNoErr || err == kShortResourceErr || err == mFullErr);
    if (err == mgNoErr)
        Check(size >= kInstanceIndexNameField + 4 + 4 * index.numbers.size());
    else
        Check(index.numbers.empty());
    return 0;
}
