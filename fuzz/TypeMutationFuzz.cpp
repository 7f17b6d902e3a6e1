// Measures and then applies the rewrite of an older flat descriptor on
// arbitrary bytes, at a version and direction taken from the input: the
// applied growth never exceeds the measured peak, the measured and applied
// size changes agree, and nothing is written outside the buffer (a copy of
// exactly the room the peak asks for).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "data/mutation/TypeMutation.h"
#include "data/mutation/TypeMutationCore.h"
#include "manager/numeric/ByteOrder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureZoneAndQuietReports();
    return 0;
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    // A selector byte (bit 0: toPrevious, bit 1: saturate), the version, the descriptor.
    if (size < 5 || size > 0x20000)
        return 0;
    int32_t const toPrevious = data[0] & 1;
    int32_t const saturate = (data[0] >> 1) & 1;
    int32_t const version = GetALong(data + 1);
    std::vector<uint8_t> measured(data + 5, data + size);
    if (measured.empty())
        return 0;
    unsigned char* p = measured.data();
    unsigned char* end = p + measured.size();
    int32_t changed = 0, change = 0, peak = 0;
    MgErr const err =
        TypeMutationCoreBefore80(&p, &end, end, toPrevious, 0, saturate, version, &changed, &change, &peak, 0, 0);
    Check(end == measured.data() + measured.size());
    Check(std::equal(measured.begin(), measured.end(), data + 5));
    if (err)
        return 0;
    Check(peak >= 0 && peak >= change);
    std::vector<uint8_t> buffer(data + 5, data + size);
    buffer.resize(buffer.size() + static_cast<size_t>(peak));
    p = buffer.data();
    end = p + (size - 5);
    int32_t applied = 0, appliedPeak = 0;
    MgErr const again = TypeMutationCoreBefore80(&p, &end, p + buffer.size(), toPrevious, 1, saturate, version,
                                                 nullptr, &applied, &appliedPeak, 0, 0);
    if (again)
        return 0;
    Check(appliedPeak <= peak);
    Check(applied == change);
    Check(end - p == static_cast<std::ptrdiff_t>(size - 5) + applied);
    return 0;
}
