// Arbitrary type strings: the form test never walks past the words it is
// given, and taking the string size words out and putting them back keeps
// the count within the handle.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "FuzzSupport.h"
#include "data/mutation/TypeStrings.h"
#include "manager/report/NativeBytes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureZoneAndQuietReports();
    return 0;
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 2 || size > 0x20000)
        return 0;
    std::vector<uint8_t> td(data, data + size);
    int32_t const format = FlatTypeFormat(td.data(), static_cast<int32_t>(size / 2));
    Check(format >= kFlatTypeUndecided && format <= kFlatTypeMalformed);
    UHandle h = DSNewHClr(static_cast<uint32_t>(4 + size));
    if (!h)
        return 0;
    zb::StoreNative<int32_t>(*h, static_cast<int32_t>(size / 2));
    MoveBlock(data, *h + 4, static_cast<uint32_t>(size));
    bool const toOld = (data[0] & 1) != 0;
    for (bool const direction : {toOld, !toOld}) {
        if (ConvertStringTDsInTypeString(h, direction) != mgNoErr)
            break;
        int32_t const words = zb::LoadNative<int32_t>(*h);
        Check(words >= 0 && 4 + 2 * words <= DSGetHandleSize(h));
        Check(FlatTypeFormat(*h + 4, words) <= kFlatTypeMalformed);
    }
    DSDisposeHandle(h);
    return 0;
}
