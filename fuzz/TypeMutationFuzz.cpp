// Measures and then applies the rewrite of an older flat descriptor on
// arbitrary bytes, at a version and direction taken from the input: the
// applied growth never exceeds the measured peak, the measured and applied
// size changes agree, and nothing is written outside the buffer (a copy of
// exactly the room the peak asks for). The descriptor services' forms of
// the same rewrite, and the IVI refnum and identity conversions, run on the
// same bytes within exactly their room.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "data/mutation/IVIIdentityForm.h"
#include "data/mutation/TypeMutation.h"
#include "data/mutation/TypeMutationCore.h"
#include "manager/numeric/ByteOrder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureZoneAndQuietReports();
    return 0;
}

namespace {

// The measure and rewrite as the descriptor services ask them: the measure
// agrees with TypeMutationSizeChange, and the rewrite stays within the room
// of the measured peak.
void ServiceForms(uint8_t const* td, size_t size, int32_t version) {
    std::vector<uint8_t> measured(td, td + size);
    unsigned char* p = measured.data();
    int32_t needs = 0;
    MgErr err = mgNoErr;
    int32_t const peak =
        TypeMutationSizeChange(&p, static_cast<uint32_t>(size), 0, version, &needs, 0, &err);
    Check(std::equal(measured.begin(), measured.end(), td));
    int32_t serviceNeeds = 0, change = 0;
    Check(OldFlatTDSizeChange(TDIter(measured.data(), static_cast<uint32_t>(size)), 0,
                              static_cast<uint32_t>(version), &serviceNeeds, &change) == err);
    Check(change == peak && serviceNeeds == needs);
    if (err)
        return;
    std::vector<uint8_t> buffer(td, td + size);
    buffer.resize(size + static_cast<size_t>(std::max(peak, 0)));
    MutateOldFlatTD(TDIter(buffer.data(), static_cast<uint32_t>(buffer.size())), 0, static_cast<uint32_t>(version));
}

// The IVI conversions, each way, with exactly the room growth asks.
void IVIForms(uint8_t const* td, size_t size, int32_t toPrevious) {
    int32_t const growth = toPrevious ? -kIVIFormGrowth : kIVIFormGrowth;
    std::vector<uint8_t> refnum(td, td + size);
    refnum.resize(size + (growth > 0 ? static_cast<size_t>(growth) : 0));
    unsigned char* p = refnum.data();
    unsigned char* end = p + size;
    if (MutateIVICOMRefNum(&p, &end, p + refnum.size(), toPrevious, growth) == mgNoErr)
        Check(end == refnum.data() + static_cast<std::ptrdiff_t>(size) + growth);
    std::vector<uint8_t> id(td, td + size);
    id.resize(size + kIVIFormGrowth);
    MutateIVIOMId(id.data(), static_cast<uint32_t>(id.size()), static_cast<uint32_t>(size), toPrevious);
}

}  // namespace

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
    ServiceForms(data + 5, size - 5, version);
    IVIForms(data + 5, size - 5, toPrevious);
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
